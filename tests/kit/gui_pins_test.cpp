// GUI pin handles: which request each value operation sends, and what comes
// back from the host's answers.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>

#include "case_name.h"
#include "gui_fixture.h"

namespace {

// Not zero, so a request that leaves its index at 0 cannot pass for the right pin.
constexpr int kPin = 3;

using GuiPins = GuiTest;

// Both objects hand out one shared handle. The second call overwrites its index and owner, so a
// handle has to be used before the next guiPinAt, even when that call is made on another object.
TEST_F(GuiPins, SecondGuiPinAtRenamesTheFirstHandle) {
  CallLog other_log;
  ProbeGui& first = newGui();
  ProbeGui second(&FakeHost::callback, &other_log);

  GuiPinHandle* a = first.guiPinAt(2);
  GuiPinHandle* b = second.guiPinAt(5);

  EXPECT_EQ(a, b);
  EXPECT_EQ(a->index, 5);
  EXPECT_EQ(a->owner, &second);
}

// One value operation and the request it sends; texts are copied as the host
// sees them, since the caller's may not outlive the request.
struct WriteCase {
  const char* name;
  std::function<void(GuiPinHandle*)> write;
  int opcode;
  int value;
  // No value means the request must carry a null ptr. An empty string means the opposite: a real
  // pointer to a text of length zero.
  std::optional<std::string> text;
  float opt;
  PRINTS_AS_ITS_NAME(WriteCase)
};

// A number travels in value or in opt, with the other left at zero. Null text, empty text and an
// empty std::string all have to reach the host as the same empty text.
const WriteCase kWriteCases[] = {
    {"WriteTextSendsTheText", [](GuiPinHandle* h) { h->writeText("abc"); }, GR_SET_PIN_TEXT, 0,
     "abc", 0.0f},
    {"WriteEmptyTextSendsEmptyNotNull", [](GuiPinHandle* h) { h->writeText(""); },
     GR_SET_PIN_TEXT, 0, "", 0.0f},
    {"WriteNullTextSendsEmpty", [](GuiPinHandle* h) { h->writeText(nullptr); }, GR_SET_PIN_TEXT,
     0, "", 0.0f},
    {"WriteEmptyStringSendsEmpty", [](GuiPinHandle* h) { h->writeText(std::string()); },
     GR_SET_PIN_TEXT, 0, "", 0.0f},
    {"WriteIntSendsItInValueWithOptZero", [](GuiPinHandle* h) { h->writeInt(-5); },
     GR_SET_PIN_VALUE, -5, std::nullopt, 0.0f},
    {"WriteFloatSendsItInOptWithValueZero", [](GuiPinHandle* h) { h->writeFloat(2.5f); },
     GR_SET_PIN_VALUE, 0, std::nullopt, 2.5f},
};

class GuiPinWrites : public GuiTest, public testing::WithParamInterface<WriteCase> {};

TEST_P(GuiPinWrites, Send) {
  const WriteCase& c = GetParam();
  std::optional<std::string> seen;
  // Copies the text while the request is still running. If ptr is null, seen stays without a
  // value, and that does not compare equal to an expected empty string.
  host.handle(GR_SET_PIN_TEXT, [&](const HostCall& call) {
    if (call.ptr) seen = static_cast<const char*>(call.ptr);
    return 0;
  });
  ProbeGui& gui = newGui();

  c.write(gui.guiPinAt(kPin));

  ASSERT_EQ(host.calls().size(), 1u);
  const HostCall& call = host.calls()[0];
  EXPECT_EQ(call.record, gui.record());
  EXPECT_EQ(call.opcode, c.opcode);
  EXPECT_EQ(call.index, kPin);
  EXPECT_EQ(call.value, c.value);
  EXPECT_EQ(call.opt, c.opt);
  if (c.text)
    EXPECT_EQ(seen, c.text);
  else
    EXPECT_EQ(call.ptr, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, GuiPinWrites, testing::ValuesIn(kWriteCases), CaseName());

TEST_F(GuiPins, ReadTextCopiesTheHostsText) {
  char host_text[] = "hello";
  // The host answers a text request with the address of its own buffer, carried in the int result.
  host.answer(GR_GET_PIN_TEXT, kPin, addressToInt(host_text));
  ProbeGui& gui = newGui();

  const std::string text = gui.guiPinAt(kPin)->readText();
  // Changes the host's buffer after the read: text stays "hello" only if readText made a copy and
  // did not keep the pointer.
  host_text[0] = 'j';

  EXPECT_EQ(text, "hello");
  ASSERT_EQ(host.calls().size(), 1u);
  EXPECT_EQ(host.calls()[0].opcode, GR_GET_PIN_TEXT);
  EXPECT_EQ(host.calls()[0].index, kPin);
}

TEST_F(GuiPins, ReadTextOfANullAnswerIsEmpty) {
  // A zero answer is a null address. It must not be used to build a std::string, which requires a
  // valid pointer.
  host.answer(GR_GET_PIN_TEXT, 0);
  ProbeGui& gui = newGui();

  EXPECT_EQ(gui.guiPinAt(kPin)->readText(), "");
}

TEST_F(GuiPins, ReadIntAndReadFloatTakeWhatTheHostWrote) {
  int32_t word = 0;
  // Holds word by reference, so each assignment below changes the next answer without a new
  // handler. The four bytes are copied as they are, which lets one handler serve both the int and
  // the float read.
  host.handle(GR_GET_PIN_VALUE, [&](const HostCall& c) {
    std::memcpy(c.ptr, &word, sizeof word);
    return 0;
  });
  ProbeGui& gui = newGui();

  word = -42;
  EXPECT_EQ(gui.guiPinAt(kPin)->readInt(), -42);
  word = 0x40490FDB;  // the bits of 3.1415927f
  EXPECT_EQ(gui.guiPinAt(kPin)->readFloat(), 3.1415927f);

  // Both reads must send the same request: nothing in it tells the host whether the caller wants
  // an int or a float.
  for (const HostCall& c : host.calls()) {
    EXPECT_EQ(c.opcode, GR_GET_PIN_VALUE);
    EXPECT_EQ(c.index, kPin);
    EXPECT_EQ(c.value, 0);
    EXPECT_NE(c.ptr, nullptr);
  }
}

// readWideText: the first request answers the length, the second fills a
// buffer of that many units, not always terminated.
struct WideCase {
  const char* name;
  // What the host answers to the first request. Zero or less means there is nothing to fetch, so
  // no second request follows.
  int length;
  std::u16string host_writes;
  std::u16string text;
  size_t requests;
  PRINTS_AS_ITS_NAME(WideCase)
};

// With length 5 and "hello" the host writes no zero unit, so the reader has to end the text
// itself. The row with a zero inside gives its size, 8, because a std::u16string built from the
// literal alone would stop after "hi".
const WideCase kWideCases[] = {
    {"EmptyTextAsksOnce", 0, u"", u"", 1},
    {"NegativeLengthAsksOnce", -4, u"", u"", 1},
    {"TextFillingEveryUnitIsStillTerminated", 5, u"hello", u"hello", 2},
    {"TextEndsAtItsFirstZeroUnit", 8, std::u16string(u"hi\0there", 8), u"hi", 2},
    {"UnitsAbove0x7FArriveIntact", 3, u"\u00e9\u4e2d\uffff", u"\u00e9\u4e2d\uffff", 2},
};

class ReadWideText : public GuiTest, public testing::WithParamInterface<WideCase> {};

TEST_P(ReadWideText, Reads) {
  const WideCase& c = GetParam();
  // A null ptr marks the request for the length; any other is the buffer to fill. No row writes
  // more units than the length it answers, so the copy fits a buffer of that many units.
  host.handle(GR_GET_PIN_WIDE_TEXT, [&](const HostCall& call) {
    if (!call.ptr) return c.length;
    std::memcpy(call.ptr, c.host_writes.data(), c.host_writes.size() * sizeof(char16_t));
    return 0;
  });
  ProbeGui& gui = newGui();

  EXPECT_EQ(gui.guiPinAt(kPin)->readWideText(), c.text);

  const auto& calls = host.calls();
  ASSERT_EQ(calls.size(), c.requests);
  EXPECT_EQ(calls[0].index, kPin);
  EXPECT_EQ(calls[0].value, 0);
  EXPECT_EQ(calls[0].ptr, nullptr);
  // The second request repeats the length in value, which tells the host how many units the buffer
  // has room for.
  if (calls.size() == 2) {
    EXPECT_EQ(calls[1].index, kPin);
    EXPECT_EQ(calls[1].value, c.length);
    EXPECT_NE(calls[1].ptr, nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadWideText, testing::ValuesIn(kWideCases), CaseName());

TEST_F(GuiPins, RegisterGuiPinSendsDatatypeDirectionAndName) {
  ProbeGui& gui = newGui();

  // The three arguments travel in index, value and ptr, in that order.
  gui.registerGuiPin(DT_STRING, DR_OUT, "Name");

  ASSERT_EQ(host.calls().size(), 1u);
  const HostCall& c = host.calls()[0];
  EXPECT_EQ(c.opcode, GR_ADD_PIN);
  EXPECT_EQ(c.index, DT_STRING);
  EXPECT_EQ(c.value, DR_OUT);
  EXPECT_STREQ(static_cast<const char*>(c.ptr), "Name");
}

TEST_F(GuiPins, MouseCapturePassesTheWindowInfo) {
  struct Case {
    std::function<void(ProbeGui&, WindowInfo*)> call;
    int opcode;
  };
  const Case cases[] = {
      {[](ProbeGui& g, WindowInfo* wi) { g.captureMouse(wi); }, GR_CAPTURE_MOUSE},
      {[](ProbeGui& g, WindowInfo* wi) { g.releaseMouse(wi); }, GR_RELEASE_MOUSE},
      {[](ProbeGui& g, WindowInfo* wi) { g.mouseCaptured(wi); }, GR_MOUSE_CAPTURED},
  };
  WindowInfo window{100, 50, fakeAddress(0x77)};
  ProbeGui& gui = newGui();
  for (const Case& c : cases) {
    SCOPED_TRACE("opcode " + std::to_string(c.opcode));
    // Drops the previous case's request, so that exactly one is left to check after each call.
    host.forget();

    c.call(gui, &window);

    ASSERT_EQ(host.calls().size(), 1u);
    EXPECT_EQ(host.calls()[0].opcode, c.opcode);
    EXPECT_EQ(host.calls()[0].ptr, &window);
  }
}

TEST_F(GuiPins, MouseCapturedIsAnyNonzeroAnswer) {
  WindowInfo window{};
  ProbeGui& gui = newGui();
  // The -1 row rules out a test for exactly 1 or for a positive answer.
  const std::pair<int, bool> cases[] = {{0, false}, {1, true}, {-1, true}};
  for (const auto& [answer, captured] : cases) {
    // Replaces the answer of the pass before, since the table keeps one result for an opcode.
    host.answer(GR_MOUSE_CAPTURED, answer);
    EXPECT_EQ(gui.mouseCaptured(&window), captured) << "answer " << answer;
  }
}

}  // namespace
