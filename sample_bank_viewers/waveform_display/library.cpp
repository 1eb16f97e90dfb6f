/*
 * Hands the host the waveform display's property filler and its two factories.
 */
#include "waveform_module.h"
#include "waveform_panel.h"

const LibraryDescription kLibrary = {
    &waveform_display::fillModuleProperties,
    &createModuleOf<waveform_display::Module>,
    &createGuiModuleOf<waveform_display::GuiModule>,
    0,
};
