// The history and map file export: the selection written through the
// history/map binding, one block [parameter, location] per time step, under a
// temporary name that takes the target's place when the file is complete.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "viewer/dataset/ExportData.h"
#include "viewer/dataset/KydErrorCodes.h"

namespace kyd::dataset {

// Writes a history file (map false: names and identifiers of the locations)
// or a map file (one segment per location). 0 on success; 45 when the lower
// bounds of the name lists differ; the library's error number when it reports
// one; 18 for any other failure. Texts go to strLastError as the callers of
// the dataset class expect. Run identification lines are cut to the format's
// 40 characters; names that had to be cut or changed to fit the format's 20
// code-page characters are listed in renamed ("'old' as 'new'").
KydError writePltFile(bool map, const std::string& file, const std::string& strInfo,
                      const ExportSelection& data, const std::string& strTimestamp,
                      std::string& strLastError, std::vector<std::string>& renamed);

// The first three lines of the information text (lines end with CR LF, CR or
// LF), each without surrounding blanks; missing lines are empty.
std::vector<std::string> runIdentification(const std::string& strInfo);

// The reference time of a T0 text ("T0: YYYY-MM-DD HH:MM:SS  (scu=...)", or a
// bare date), nullopt when it holds none.
std::optional<double> timestampDate(const std::string& strTimestamp);

}  // namespace kyd::dataset
