// The texts of the start failures the DOS program-execution service names, shown after the
// error number when a program (the cache's flush command, the editor) cannot be started.
#pragma once

namespace bv {

// " - File Not Found." and the like for the codes DOS names; nullptr for any other code, which
// gets no error line.
const char* StartFailureText(int code);

}  // namespace bv
