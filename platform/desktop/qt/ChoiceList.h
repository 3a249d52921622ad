// A dialog that lists rows of a few columns and asks for one of them.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct TChoiceList {
    std::string Caption;              // the dialog's caption, in the ANSI code page
    std::string Prompt;               // the sentence above the list, in the ANSI code page
    std::vector<std::string> Columns; // the columns' headings, in the ANSI code page
    // The rows, as many cells each as there are columns, in UTF-8 as file
    // names are.
    std::vector<std::vector<std::string>> Rows;
};

// Shows the list, modal and centred on the screen, with the first row
// selected and each column as wide as its contents, up to the screen's
// width; a cell that still does not fit is cut in its middle, where paths
// differ, and shows its whole text as a tooltip. OK, Enter or a double click
// gives the index of the selected row; Cancel, Esc or the frame's close
// button nothing. Needs the application object initialised.
std::optional<size_t> ChooseFromList(const TChoiceList& List);
