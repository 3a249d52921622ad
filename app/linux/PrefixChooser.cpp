/*
 * Offers the prefixes in a choice list with launcher, name and path columns and maps the chosen
 * row back to its prefix's path; nothing is returned when the list gives no row.
 */
#include "app/linux/PrefixChooser.h"

#include "platform/desktop/Forms.h"
#include "platform/desktop/qt/ChoiceList.h"

std::optional<std::string> ChoosePrefixInWindow(const std::vector<TLauncherPrefix>& Prefixes) {
    TChoiceList List;
    List.Caption = Application->GetTitle();
    List.Prompt = "Halvora is installed in several Wine prefixes. Choose the one to open:";
    List.Columns = {"Launcher", "Name", "Path"};
    for (const TLauncherPrefix& Prefix : Prefixes)
        List.Rows.push_back({Prefix.Launcher, Prefix.Name, Prefix.Path});
    std::optional<size_t> Chosen = ChooseFromList(List);
    if (!Chosen)
        return std::nullopt;
    return Prefixes[*Chosen].Path;
}
