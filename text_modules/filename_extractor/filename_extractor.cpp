#include "filename_extractor.h"

#include "common/pin_table.h"
#include "path_text.h"

namespace filename_extractor {
namespace {

// The GUI pins, registered in this order at the first open.
constexpr PinSpec<GuiModule> kGuiPins[kGuiPinCount] = {
    {"File", DR_INPUT, DT_STRING},     {"File", DR_OUT, DT_STRING},
    {"Path", DR_INPUT, DT_STRING},     {"Name", DR_INPUT, DT_STRING},
    {"Ext", DR_INPUT, DT_STRING},      {"Path", DR_OUT, DT_STRING},
    {"Name", DR_OUT, DT_STRING},       {"Ext", DR_OUT, DT_STRING},
    {"Extract Ext", DR_SETTING, DT_SWITCH},
};

// The order the first open clears the text pins in.
constexpr int kClearOrder[] = {kFileIn, kPathIn, kNameIn, kExtIn, kFileOut, kPathOut, kNameOut,
                               kExtOut};

constexpr char kName[] = "QVN Filename Extractor";
constexpr char kAbout[] =
    "QVN Filename Extractor - v1.0.0\n"
    "\n"
    "Splits a text string into filepath, filename, and optionally, file extention.\n"
    "\n"
    "With 'Extract Ext' parameter set to 'TRUE', the file extention is split from the filename "
    "and output as well. When it is set to 'FALSE' the extension is kept with the filename.\n"
    "\n"
    "This module also works in 'reverse.' Changing the outputs will update the input "
    "appropriately.";

}  // namespace

void Module::moduleOpen() {
  switchProcess(&processIdle);
  SEModule_base::moduleOpen();
}

std::string GuiModule::pinTextOr(int pin, int fallback) {
  std::string text = pinText(pin);
  return text.empty() ? pinText(fallback) : text;
}

void GuiModule::guiOpen(bool flag) {
  const OwnWrites::Scope writing(own_writes_);
  if (!flag) {
    for (const auto& pin : kGuiPins) registerGuiPin(pin.datatype, pin.direction, pin.label);
    for (const int pin : kClearOrder) guiPinAt(pin)->writeText("");
    guiPinAt(kExtractExt)->writeInt(1);
  }
  extract_ = guiPinAt(kExtractExt)->readInt() != 0;
  file_ = pinTextOr(kFileIn, kFileOut);
  path_ = pinTextOr(kPathIn, kPathOut);
  name_ = pinTextOr(kNameIn, kNameOut);
  ext_ = pinTextOr(kExtIn, kExtOut);
  mode_ = Mode::kNone;
}

void GuiModule::setExtract(bool on) {
  extract_ = on;
  if (on) {
    const size_t dot = name_.rfind('.');
    if (dot != std::string::npos) {
      ext_ = name_.substr(dot + 1);
      name_.resize(dot);
    } else {
      ext_.clear();
    }
  } else {
    if (!ext_.empty()) name_ += "." + ext_;
    ext_.clear();
  }
}

void GuiModule::guiPinChanged(GuiPinHandle* pin) {
  if (own_writes_.active()) return;
  const OwnWrites::Scope writing(own_writes_);
  const int p = pin->index;
  switch (p) {
    case kFileIn:
    case kFileOut:
      mode_ = Mode::kSplit;
      file_ = trimText(pinText(p));
      break;
    case kPathIn:
    case kPathOut:
      mode_ = Mode::kJoin;
      path_ = trimText(pinText(p));
      break;
    case kNameIn:
    case kNameOut:
      mode_ = Mode::kJoin;
      name_ = trimText(pinText(p));
      break;
    case kExtIn:
    case kExtOut:
      if (extract_) {
        mode_ = Mode::kJoin;
        ext_ = trimText(pinText(p));
      } else {
        // Without extensions split off there is no extension to edit.
        ext_.clear();
        guiPinAt(p)->writeText("");
      }
      break;
    case kExtractExt: {
      const bool on = guiPinAt(kExtractExt)->readInt() != 0;
      // A report that leaves the setting as it was must not split the name again.
      if (on == extract_) return;
      setExtract(on);
      break;
    }
    default:
      break;
  }
  refresh();
}

void GuiModule::refresh() {
  if (mode_ == Mode::kNone) return;
  if (mode_ == Mode::kSplit) {
    PathParts parts = splitPath(file_, extract_);
    path_ = parts.path;
    name_ = parts.name;
    ext_ = parts.ext;
  } else {
    PathParts parts{path_, name_, ext_};
    file_ = joinPath(parts, extract_);
    path_ = parts.path;
  }
  const std::pair<int, const std::string*> writes[] = {
      {kFileIn, &file_},  {kPathIn, &path_},  {kNameIn, &name_},  {kExtIn, &ext_},
      {kFileOut, &file_}, {kPathOut, &path_}, {kNameOut, &name_}, {kExtOut, &ext_}};
  for (const auto& [index, text] : writes) guiPinAt(index)->writeText(*text);
}

}  // namespace filename_extractor

const LibraryDescription kLibrary =
    describeLibrary<filename_extractor::Module, filename_extractor::GuiModule>({
        .title = filename_extractor::kName,
        .ident = filename_extractor::kName,
        .about = filename_extractor::kAbout,
        .sdk_revision = 2230,
        .revision_before_index = true,
    });
