// The file name check of the dialogs lives with the store, which checks every name it reads
// from the list file by the same rule.
#pragma once

#include "store/dos_name.h"
