#pragma once
// The arpeggiator's pins by property index, the number the host and the
// panel use. The audio side numbers its own pins without the panel's:
// they are the same up to Index/Access, and Display Rows is its pin 23.

namespace pattern_arpeggiator {

enum Pin : int {
  kPatternText0 = 0,  // "ES" 0..7: the eight pattern texts
  kTempo = 8,
  kGateAdjust,
  kRangeReset,
  kMidiIn,
  kChannelIn,
  kMidiOut,
  kPatternNumber,
  kTranspose,
  kRange,
  kPlayMode,
  kArpHold,
  kNewNoteMode,
  kHighlight,
  kActive,
  kIndex,
  kGridMode,
  kDisplaySteps,
  kDisplayRows,
  kTextRed,  // 26..29 text, 30..33 background, 34..37 grid, 38..41 note,
             // 42..45 highlight, 46..49 shading: red, green, blue, alpha
  kBackgroundRed = 30,
  kGridRed = 34,
  kNoteRed = 38,
  kHighlightRed = 42,
  kShadingRed = 46,
  kShadingX = 50,
  kShadingY,
  kGenRandomPattern,
  kLeftmostStep,
  kPinCount,
};

// Display Rows among the audio side's pins.
constexpr int kDspDisplayRows = 23;

}  // namespace pattern_arpeggiator
