// The lines of a DOS text file, found as the bytes go by: CR LF, a lone LF and a lone CR end a
// line, character 26 ends the text, a line keeps at most 255 characters (the rest is dropped),
// and a last line without a line end still counts. The bytes may arrive in pieces of any size
// (a CR at the end of one piece and an LF at the start of the next are one line end), so a file
// of any length is read through a small buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace bv {

constexpr size_t kTextLineLimit = 255;

class TextLineSplitter {
 public:
  using LineSink = std::function<void(std::string_view line)>;

  explicit TextLineSplitter(LineSink sink) : sink_(std::move(sink)) {}

  // Hands every line the bytes complete to the sink; nothing more once the text has ended.
  void Feed(const uint8_t* data, size_t size);
  // The end of the file: a last line without a line end is handed on.
  void Finish();
  // True once a character 26 has ended the text: what follows is not text.
  bool Ended() const { return ended_; }
  // While the sink has a line: true when the line lies whole in the piece being fed and CR LF
  // follows it there, so that the line and its line end are the piece's bytes as they are.
  bool CrLfFollows() const { return crLfFollows_; }

 private:
  void Emit(std::string_view line);

  LineSink sink_;
  std::string partial_;        // the line so far when it began in an earlier piece
  bool open_ = false;          // characters seen since the last line end
  bool skipLineFeed_ = false;  // the last piece ended in a CR
  bool ended_ = false;
  bool crLfFollows_ = false;
};

// The first byte in [p, end) that ends a line or the text (CR, LF, 26); end when none does.
const uint8_t* FindLineEnd(const uint8_t* p, const uint8_t* end);

}  // namespace bv
