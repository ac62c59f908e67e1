// The Export command: writes the selection of the lists to a file.
#pragma once

#include <string>

#include "viewer/shell/GatherData.h"

namespace kyd::shell {

class frmKyd_View;
class SelectionList;

// The selection of one list, for gathering.
ListSelection selectionOf(const SelectionList* list);

// Shortens the location names for a longitudinal profile and returns the
// branch name ("" when there is none); may switch the separator character off.
std::string longitudinalNames(kyd::dataset::StringList& locations);

// Chooses the target (the command line's in a direct action, else the save
// dialog), gathers the selection and writes it. True when a file was written.
bool subDoExport(frmKyd_View& window);

// Says that an export succeeded: "Exported N values to FILE" on standard output
// in an unattended run, an information box in the window. N counts the values
// written; ", M missing values left out" follows when the target left some out.
void reportExported(const std::string& target, long long values, long long leftOut = 0);

}  // namespace kyd::shell
