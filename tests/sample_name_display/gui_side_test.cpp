// The GUI side: it keeps the latest name and writes it into the choice
// pin's list and the text pin, from its constructor, from every message and
// whenever someone else writes one of the two pins.
#include <memory>

#include "display_fixture.h"

namespace name_display_test {
namespace {

using GuiSide = DisplayTest;

TEST_F(GuiSide, TheConstructorWritesThePlaceholderListFirstWithTheBufferSize) {
  Instance& m = host.add(library, "new");
  std::vector<Call> writes;
  for (const Call& c : m.log().calls())
    if (c.kind == CallKind::Request && c.side == Side::Gui) writes.push_back(c);
  ASSERT_EQ(writes.size(), 2u);  // no area size or mode: there is no panel
  EXPECT_EQ(writes[0].opcode, GR_SET_PIN_CHOICES);
  EXPECT_EQ(writes[0].index, kNameList);
  EXPECT_EQ(writes[1].opcode, GR_SET_PIN_TEXT);
  EXPECT_EQ(writes[1].index, kNameText);
  for (const Call& c : writes) EXPECT_EQ(c.value, 136);
  m.open();
  EXPECT_EQ(shown(m), kPlaceholder);
  EXPECT_TRUE(m.faults().empty()) << m.faults().front();
}

TEST_F(GuiSide, ANameWrittenIntoEitherPinFromOutsideIsPutBackAtOnce) {
  bank.setPath(0, "C:\\x\\Kick.wav");
  Instance& m = openDisplay();
  announce(m);
  m.setGuiText(kNameText, "typed over");
  EXPECT_EQ(shown(m), "Kick");
  m.setGuiInt(kNameList, 5);  // a choice picked from the list
  EXPECT_EQ(shown(m), "Kick");
  m.log().clear();
  m.reportGuiPin(kNameList);
  EXPECT_EQ(m.log().count(CallKind::Request, Side::Gui, GR_SET_PIN_CHOICES), 1);
  EXPECT_EQ(m.log().count(CallKind::Request, Side::Gui, GR_SET_PIN_TEXT), 1);
}

TEST_F(GuiSide, AHostThatReportsEveryWriteCausesNoRecursion) {
  Instance& m = openDisplay();
  int reports = 0;
  host.setHandler(Side::Gui, GR_SET_PIN_TEXT, [&](Instance& i, const Request& r) -> std::optional<int> {
    if (++reports < 100) i.reportGuiPin(r.index);  // whether or not it changed
    return std::nullopt;
  });
  m.reportGuiPin(kNameText);
  EXPECT_LT(reports, 5);
  EXPECT_EQ(shown(m), kPlaceholder);
}

TEST_F(GuiSide, AMessageIsCopiedUpTo135CharactersNulOrNot) {
  Instance& m = openDisplay();
  // Exactly 135 bytes and no NUL: a copy that looked further would read past them.
  auto bare = std::make_unique<char[]>(135);
  std::memset(bare.get(), 'x', 135);
  m.guiCommand(GC_DSP_MESSAGE, 0, 0, bare.get());
  EXPECT_EQ(shown(m), std::string(135, 'x'));

  std::string longer(300, 'y');
  m.guiCommand(GC_DSP_MESSAGE, 301, 0, longer.data());
  EXPECT_EQ(shown(m), std::string(135, 'y'));

  m.guiCommand(GC_DSP_MESSAGE, 0, 0, nullptr);
  EXPECT_EQ(shown(m), std::string(135, 'y'));
}

TEST_F(GuiSide, OtherPinReportsWriteNothing) {
  Instance& m = openDisplay();
  m.log().clear();
  for (const int pin : {kLink, kSlot, kShowNumber}) m.reportGuiPin(pin);
  EXPECT_EQ(m.log().count(CallKind::Request, Side::Gui, GR_SET_PIN_TEXT), 0);
  EXPECT_EQ(m.log().count(CallKind::Request, Side::Gui, GR_SET_PIN_CHOICES), 0);
}

}  // namespace
}  // namespace name_display_test
