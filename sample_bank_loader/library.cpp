/*
 * Joins the loader's property filler and its two module factories in kLibrary.
 */
#include "loader_module.h"
#include "loader_panel.h"

const LibraryDescription kLibrary = {
    &sample_bank_loader::fillModuleProperties,
    &createModuleOf<sample_bank_loader::Module>,
    &createGuiModuleOf<sample_bank_loader::GuiModule>,
    0,
};
