/*
 * Holds what each module library is expected to say of itself and finds a row by the module's
 * name. The conformance fixture looks its row up once per test and compares the library's answers
 * with it.
 */
#include "module_table.h"

namespace {

// The values are positional and follow the field order of ModuleExpectation. In waveform_display
// 0x180 is view_bits, 0x40 is option_bits and 35 the number of pin descriptions; swapping the
// first two would still compile.
const ModuleExpectation kModules[] = {
    {"filename_extractor", "QVN Filename Extractor", "QVN Filename Extractor", 2230, true, 0, 0,
     true, 0},
    {"text_redirect", "text_redirect", "text_redirect", 2230, true, 0x180, 0, true, 3},
    {"sample_bank_loader", "ZQ_Dravel_GUI_SYS2+", "Dravel_GUI_SYS2_Redirect_ZQ2009", 2240, false,
     0x180, 0, true, 278},
    {"sample_name_display", "ZQ_Sample_Chosen_Name_SYS2", "Sample_Chosen_Name_SYS2_ZQ2008", 2240,
     false, 0, 0, true, 5},
    {"waveform_display", "ZQ_Sample_Wave_Display2", "Sample_Wave_Display2_ZQ2008", 2240, false,
     0x180, 0x40, true, 35},
    {"pattern_arpeggiator", "ZQ_Pattern_Arp_x8", "GUI_Pattern_Arp_32_step_Presets_x8_ZQ2010", 2240,
     false, 0x180, 0, true, 54},
    {"unison_oscillator", "ZQ_Unison_Osc2_Multi_2k", "Audio_Unison_Osc2_V2_Multi_2k_ZQ2008", 2240,
     false, 0, 0, true, 44},
    {"biquad_coefficients", "ZQ_BiQuad_Filter_Coeff_ExtOct",
     "BiQuad_Filter_Coeff_Gen_ExtOct(-10+20)_ZQ2007", 2230, false, 0, 0, true, 16},
    {"allpass_filter", "WZ_AllpassFilter", "WZ_AllpassFilter 1.0+", 2230, true, 0, 0, false, 4},
    {"midi_split_controllers", "ZQ_Midi_Split_Vel+Controllers", "Midi_Split_Vel+Controllers_ZQ2010",
     2240, false, 0, 0, true, 28},
    {"midi_note_delays", "ZQ_Midi_Gated_Note_Dly_x8", "Midi_Trans_Note_Dly_x8_Gated_ZQ2005", 2240,
     false, 0, 0, true, 57},
    {"midi_separator", "ZQ_Midi_Separator", "Midi_Separator_ZQ2010", 2240, false, 0, 0, true, 37},
    {"midi_multi_trigger", "ZQ_GUI_Midi_Multi_Trigger12", "GUI_Midi_Multi_Trigger_12_ZQ2010", 2240,
     false, 0, 0, true, 56},
    {"midi_splitter", "ZQ_Midi_Splitter", "Midi_Split_ZQ2003a", 2240, false, 0, 0, true, 4},
    {"midi_note_gating", "ZQ_Midi_Note_Gating", "Midi_Note_Gating_ZQ2009", 2240, false, 0, 0, true,
     5},
    {"note_reset", "ZQ_Note_Stepvane_Reset", "Note_Stepvane_Reset_ZQ2010", 2240, false, 0, 0, true,
     7},
    {"host_position", "ZQ_Host_Position", "HOST_POS_INFO_ZQ2003a", 2240, false, 0, 0, true, 8},
};

}  // namespace

// Returns a pointer into the constant table, valid for the whole run and not to be freed, or null
// for a name without a row.
const ModuleExpectation* findExpectation(const std::string& name) {
  for (const auto& m : kModules)
    if (name == m.name) return &m;
  return nullptr;
}
