#pragma once
// The operator's message for a unit's error code.
#include <string>

struct JobState;

// The build's text for a unit's error code (never 0 or 6, the good codes).
std::string ResultCodeText(int code);

// Shows ResultCodeText(code) in a modal box, then logs it for the slot.
// Callers are receive handlers, so the box is posted through IView::Post
// and opens after the handler has returned. A slot has at most one box on
// screen: a code that arrives while the slot's box is open or waiting is
// shown after it, and each text is logged when its box has closed. A slot
// index outside 0..7 does nothing.
void ShowResultCode(JobState& js, int code, int slot);
