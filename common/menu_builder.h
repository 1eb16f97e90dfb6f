#pragma once
#include "platform/platform.h"

// Appends one item per comma-separated entry of list, ids from first_id;
// checked_id is ticked, and every column_length-th entry opens a new column.
void appendMenuItems(platform::MenuHandle menu, int first_id, int checked_id, const char* list,
                     int column_length);
