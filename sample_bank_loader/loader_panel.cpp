/*
 * Draws the list of sample names, lets the user scroll it, pick a file for a row or clear all
 * rows, and carries out Background loads for the audio side. A chosen file is only written to its
 * slot pin; the load follows on the audio side or, in Background mode, in dspMessage, which runs
 * loadSlot and sends back the result. Pin reports update cached settings or mark the names stale,
 * and drawGui refreshes the names at the next paint. blocks_ names no bank until a message from
 * the audio side brings one.
 */
#include "loader_panel.h"

#include <cstdio>
#include <cstring>

#include "common/base_name.h"
#include "common/menu_builder.h"
#include "common/paint.h"
#include "common/sample_options.h"
#include "loader_module.h"
#include "platform/dialogs.h"
#include "platform/wide_text.h"
#include "slot_loader.h"

namespace sample_bank_loader {
namespace {

constexpr int kMaxRowCharacters = 128;
constexpr int kResetMenuId = 1000;
constexpr int kFileNameBytes = 512;

// Shared by every panel of the library; only the GUI thread uses them.
platform::FileDialogRequest g_dialog;
char g_file_name[kFileNameBytes];

// file_name is both the name offered first and the place for the result, so it must hold
// kFileNameBytes. The request is reset on each call to keep nothing of an earlier dialog.
bool chooseSampleFile(platform::WindowHandle owner, char* file_name) {
  g_dialog = {};
  g_dialog.owner = owner;
  // Label and pattern each end in a NUL; the literal's own terminator adds the second one that
  // closes the list.
  g_dialog.filter = "Sample Files (*.wav)\0*.wav\0";
  g_dialog.filter_index = 1;
  g_dialog.file = file_name;
  g_dialog.file_size = kFileNameBytes - 1;
  return platform::getOpenFileName(g_dialog);
}

}  // namespace

GuiModule::GuiModule(HostCallback host, int host_cookie) : SEGUI_base(host, host_cookie) {}

GuiModule::~GuiModule() {
  // id is set only in takeBlocks, which also registers this side, so a panel that never joined a
  // bank releases nothing.
  if (blocks_.id) releaseBank(kGuiPresent, blocks_);
}

// ---- messages from the audio side ----

void GuiModule::takeBlocks(const LoadRequest& request) {
  // A withdrawn record names no bank. The bank this side joined is the one
  // it leaves: a record a later instance took may name another.
  if (!request.id_block || (registered_ && request.id_block != blocks_.id)) return;
  blocks_.id = request.id_block;
  blocks_.buff = request.buff_block;
  blocks_.info = request.info_block;
  blocks_.file = request.file_block;
  blocks_.presence() |= kGuiPresent;
  // Later messages name the same bank again; this side is registered once, to match the one
  // release in the destructor.
  if (!registered_) {
    registerSide(blocks_, kGuiPresent);
    registered_ = true;
  }
}

// Answers the audio side. The value is either the plain address query or the address of a mailbox,
// and the index then tells a handshake from a load request.
void GuiModule::dspMessage(int value, int index, void*) {
  if (value == kAnswerAddresses) {
    sendToDsp(this, kAnswerAddresses, 0, nullptr);
    return;
  }
  auto* box = intToAddress<LoaderMailbox>(value);
  if (!box) return;
  // The record outlives the audio side, which may have gone before this
  // message came: then it is withdrawn and asks for nothing, or a later
  // instance has taken it. What it names lies in the bank's blocks.
  const LoadRequest request = box->request;
  if (index == kMessageHandshake) {
    if (!request.id_block) return;
    takeBlocks(request);
    sendToDsp(this, kAnswerAddresses, 0, nullptr);
    return;
  }
  takeBlocks(request);
  int result;
  // A request that already has a result is answered with it again instead of loading the file
  // twice; one that cannot be taken gets no answer from here.
  if (!box->handover.answered(&result)) {
    if (!box->handover.take()) return;
    // The second argument is the record's own address, not that of the local copy, because the
    // audio side made its busy claim in that name.
    result = loadSlot(request, &box->request);
    box->handover.finish(result);
  }
  sendToDsp(this, result, 0, nullptr);
}

// ---- colours and pins ----

void GuiModule::readComponents(Colour& c, int first_pin, bool may_be_off) {
  // Relies on red, green and blue having consecutive pin numbers; alpha is read separately.
  c.red = readPin(first_pin);
  c.green = readPin(first_pin + 1);
  c.blue = readPin(first_pin + 2);
  c.recompute(may_be_off);
}

void GuiModule::guiOpen(bool flag) {
  SEGUI_base::guiOpen(flag);
  {
    // The defaults written here come back as reports; they are ours.
    const OwnWrites::Scope writing(own_writes_);
    readSettings();
  }
  // Makes the first paint read the slot names.
  names_stale_ = 1;
  repaint_.painted();
  repaint_.request(*this);
}

void GuiModule::readSettings() {
  grid_mode_ = readPin(kGridMode);
  max_samples_ = maxSamplesIndex(readPin(kMaxSamples));
  readComponents(text_, kTextRed, false);
  readComponents(background_, kBackgroundRed, true);
  readComponents(grid_, kGridRed, true);

  // A panel that was never set up shows white text on black with a grey grid.
  if (static_cast<uint32_t>(text_.packed) + static_cast<uint32_t>(background_.packed) +
          static_cast<uint32_t>(grid_.packed) == 0) {
    for (int p : {kTextRed, kTextGreen, kTextBlue, kTextAlpha}) writePin(p, 255);
    // The fields are set by hand beside the pins, because guiPinChanged ignores the reports of our
    // own writes.
    text_.red = text_.green = text_.blue = 255;
    for (int p : {kGridRed, kGridGreen, kGridBlue}) writePin(p, 128);
    grid_.red = grid_.green = grid_.blue = 128;
    writePin(kGridAlpha, 255);
    writePin(kBackgroundAlpha, 255);
    // 3 sets both bits that drawGui tests: 1 for the row lines and 2 for the side lines.
    writePin(kGridMode, 3);
    grid_mode_ = 3;
  }
  // Keeps the low byte, so that a stored value stays within 0 to 255: 256 becomes 0 and -1 becomes
  // 255.
  background_.alpha = readPin(kBackgroundAlpha) & 0xFF;
  text_.alpha = readPin(kTextAlpha) & 0xFF;
  grid_.alpha = readPin(kGridAlpha) & 0xFF;
  // Recomputed because the defaults and the alphas came after the first reading.
  text_.recompute(false);
  background_.recompute(true);
  grid_.recompute(true);
}

const ColourGroup<GuiModule> GuiModule::kColourGroups[] = {
    {kBackgroundRed, kBackgroundGreen, kBackgroundBlue, kBackgroundAlpha, &GuiModule::background_,
     true},
    {kTextRed, kTextGreen, kTextBlue, kTextAlpha, &GuiModule::text_, false},
    {kGridRed, kGridGreen, kGridBlue, kGridAlpha, &GuiModule::grid_, true},
};

const PanelValuePin<GuiModule> GuiModule::kValuePins[] = {{kGridMode, &GuiModule::grid_mode_}};

// Keeps the cached settings in step with the pins and asks for a repaint.
void GuiModule::guiPinChanged(GuiPinHandle* pin) {
  if (own_writes_.active()) return;
  const int p = pin->index;
  if (p >= 0 && p < kSlotCount) {
    // Only counted here: however many slot texts change before the next paint, the names are read
    // once.
    ++names_stale_;
  } else {
    const int value = pin->readInt();
    // The first row stays when Max_Samples Used changes: rows past the list
    // are simply not drawn, and the next arrow click brings it back inside.
    if (p == kMaxSamples)
      max_samples_ = maxSamplesIndex(value);
    else if (!storeColourPin(kColourGroups, *this, p, value))
      storePanelPin(kValuePins, *this, p, value);
  }
  repaint_.request(*this);
}

// Fills display_names_ with base names for the rows up to max_samples_, which is the index of the
// last row and not a count. A name too long is cut to leave room for its terminator.
void GuiModule::refreshSlotNames() {
  names_stale_ = 0;
  for (int r = 0; r <= max_samples_; ++r) {
    char* shown = display_names_[r];
    shown[0] = '\0';
    const std::string text = guiPinAt(r)->readText();
    if (text.empty()) continue;
    const BaseName name = findBaseName(text.data(), text.size(), false);
    const size_t n = name.length < kDisplayNameBytes - 1 ? name.length : kDisplayNameBytes - 1;
    std::memcpy(shown, text.data() + name.start, n);
    shown[n] = '\0';
  }
}

// ---- painting ----

void GuiModule::drawGui(void* device_context, WindowInfo* wi) {
  repaint_.painted();
  if (names_stale_) refreshSlotNames();
  const int w = wi->width;
  const int h = wi->height;

  paint::GdiplusPainter painter(device_context, false);
  if (!background_.none()) painter.fillRect(background_, 0, 0, w, h);

  painter.text(text_, "Sample Filename", 0.0f, 0.0f);
  for (int y = kRowHeight, r = first_row_; y < h; y += kRowHeight, ++r) {
    if (r > max_samples_) break;
    char row[kDisplayNameBytes + 8];
    std::snprintf(row, sizeof row, "%3.0f: %s", static_cast<double>(r + 1), display_names_[r]);
    // Cuts the row at 128 characters, so the row buffer must stay larger than that.
    row[kMaxRowCharacters] = '\0';
    painter.text(text_, row, 0.0f, static_cast<float>(y));
  }

  // The scroll arrows, up and down.
  const platform::Point up[] = {{w - 10, 10}, {w - 7, 2}, {w - 3, 10}, {w - 10, 10}};
  // Both arrows lie within the last ten pixels of the width, the strip mouseDown tests with width
  // - 11. The fourth point repeats the first to close the triangle.
  const platform::Point down[] = {{w - 10, 14}, {w - 3, 14}, {w - 7, 22}, {w - 10, 14}};
  painter.polyline(text_, 1, up, 4);
  painter.polyline(text_, 1, down, 4);

  if (grid_.none() || grid_mode_ == 0) return;
  if (grid_mode_ & 1)
    for (int y = 0; y <= h; y += kRowHeight) painter.line(grid_, 1, 0, y, w, y);
  if (grid_mode_ & 2) {
    painter.line(grid_, 1, 0, 0, 0, h);
    // The last column is w - 1; a line at w would fall outside the panel.
    painter.line(grid_, 1, w - 1, 0, w - 1, h);
  }
}

// ---- mouse ----

void GuiModule::scroll(WindowInfo* wi, Point point) {
  // Rows visible below the title. A panel eleven rows high shows 10 and moves by 5; with
  // max_samples_ at 254 the first row stops at 245, so that row 254 is the last one shown.
  const int rows = (wi->height - kRowHeight) / kRowHeight;
  int step = rows >> 1;
  if (step < 1) step = 1;
  if (point.y / kRowHeight == 0) {
    first_row_ -= step;
    if (first_row_ < 0) first_row_ = 0;
  } else if (point.y / kRowHeight == 1) {
    first_row_ += step;
    if (first_row_ > max_samples_ - rows + 1) first_row_ = max_samples_ - rows + 1;
    // A list shorter than the panel makes the limit negative.
    if (first_row_ < 0) first_row_ = 0;
  }
  repaint_.request(*this);
}

void GuiModule::resetMenu(WindowInfo* wi, Point point) {
  const platform::WindowHandle owner = findOwnerWindow(wi);
  if (!owner) return;  // nowhere to show a menu
  toScreen(wi, &point);
  platform::MenuHandle menu = platform::createPopupMenu();
  appendMenuItems(menu, kResetMenuId, -1, "Reset All Filenames", -1);
  const int chosen = platform::trackPopupMenu(
      menu, platform::kTrackReturnCommand | platform::kTrackNoNotify, point.x, point.y, owner);
  // Destroyed before the choice is looked at, so a dismissed menu is given back too.
  platform::destroyMenu(menu);
  if (chosen < 1) return;
  // Clears every slot, including those past the rows in use.
  for (int s = 0; s < kSlotCount; ++s) guiPinAt(s)->writeText("");
  repaint_.request(*this);
}

void GuiModule::chooseRowFile(WindowInfo* wi, int row) {
  const platform::WindowHandle owner = findOwnerWindow(wi);
  const std::string text = guiPinAt(row)->readText();
  const size_t n = text.size() < kFileNameBytes - 1 ? text.size() : kFileNameBytes - 1;
  std::memcpy(g_file_name, text.data(), n);
  g_file_name[n] = '\0';
  // A cancelled dialog leaves the pin as it was.
  if (chooseSampleFile(owner, g_file_name)) guiPinAt(row)->writeText(g_file_name);
}

void GuiModule::mouseDown(WindowInfo* wi, int, Point point) {
  // The arrows are tested first because their strip crosses the title and the first list row.
  if (point.y <= 2 * kRowHeight && point.x > wi->width - 11) {
    scroll(wi, point);
  } else if (point.y <= kRowHeight) {
    resetMenu(wi, point);
  } else {
    // Mirrors the layout of drawGui: a click 2.5 row heights down with first_row_ at 10 gives row
    // 11.
    const int row = (point.y - kRowHeight) / kRowHeight + first_row_;
    if (row <= max_samples_) chooseRowFile(wi, row);
  }
}

void GuiModule::mouseUp(WindowInfo* wi, int, Point) {
  if (mouseCaptured(wi)) releaseMouse(wi);
}

void GuiModule::mouseMove(WindowInfo*, int, Point) {}

}  // namespace sample_bank_loader
