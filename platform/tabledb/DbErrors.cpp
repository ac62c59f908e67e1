// Texts of the table database's failures.
#include "platform/tabledb/DbErrors.h"

namespace kyd::platform::tabledb::errors {

// Every failure of the table database leaves through this one throw, so each DbError carries one
// of the numbers declared in DbErrors.h together with its text.
void raise(int number, const std::string& text) { throw DbError(number, text); }

void fileNotFoundError(const std::string& path) {
    raise(fileNotFound, "Could not find file '" + path + "'.");
}

void unrecognizedFormatError(const std::string& path, const std::string& detail) {
    // A non-empty detail follows the sentence after one space and an empty one adds nothing; e.g.
    // path "a.dbf" with detail "(bad header length)" gives "Unrecognized database format 'a.dbf'.
    // (bad header length)".
    raise(unrecognizedFormat,
          "Unrecognized database format '" + path + "'." + (detail.empty() ? "" : " " + detail));
}

void tableNotFoundError(const std::string& name) {
    raise(tableNotFound, "The database engine cannot find the input table or query '" + name +
                             "'. Make sure it exists and that its name is spelled correctly.");
}

void itemNotFoundError(const std::string& name) {
    raise(itemNotFound, "Item '" + name + "' not found in this collection.");
}

void readOnlyError() { raise(readOnly, "Cannot update. Database or object is read-only."); }

void closedError() { raise(objectClosed, "Object invalid or no longer set."); }

void noCurrentRecordError() { raise(noCurrentRecord, "No current record."); }

}  // namespace kyd::platform::tabledb::errors
