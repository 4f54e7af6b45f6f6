#pragma once

#include "ui/PageControl.h"

// The combo box that lists and switches the pages of a page control; the platform's combo
// does all of it.
using TqmTabSheetComboBox = TTabSheetComboBox;
using TQuorvelTabSheetComboBox = TqmTabSheetComboBox;
