// The configuration list of the main screen: rows 9 to 18, columns 8 to 52.
#pragma once

#include "startup/tav.h"

namespace bv {

void LoadList(Tav& tav);
void DrawListFromTop(Tav& tav);
void DrawListToEnd(Tav& tav);
void HighlightBar(Tav& tav);
void UnhighlightBar(Tav& tav);
void MoveBarUp(Tav& tav);
void MoveBarDown(Tav& tav);
void MoveBarHome(Tav& tav);
void MoveBarEnd(Tav& tav);

}  // namespace bv
