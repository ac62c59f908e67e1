// Table definition checks.
#include "platform/tabledb/TableDefCheck.h"

#include "platform/tabledb/DbErrors.h"
#include "platform/tabledb/FieldTypes.h"
#include "platform/tabledb/StoreDatabase.h"

namespace kyd::platform::tabledb {

// Returns a copy of the fields with each size set by fieldSize; the rules are checked field by
// field in order, and the first one broken throws invalidArgument (3001).
std::vector<FieldDef> checkedFields(const TableDef& def) {
    // A name that holds a zero character is refused with the same message as an empty one.
    if (def.name.empty() || def.name.find('\0') != std::string::npos)
        errors::raise(errors::invalidArgument, "Invalid argument: the table name is empty.");
    if (def.fields.empty())
        errors::raise(errors::invalidArgument, "Invalid argument: the table '" + def.name + "' has no fields.");
    std::vector<FieldDef> out;
    for (const auto& f : def.fields) {
        if (f.name.empty() || f.name.find('\0') != std::string::npos)
            errors::raise(errors::invalidArgument, "Invalid argument: a field name is empty.");
        // Each name is compared with those already accepted, ignoring ASCII case, so "Name" after
        // "NAME" counts as a repeat.
        for (const auto& seen : out)
            if (sameName(seen.name, f.name))
                errors::raise(errors::invalidArgument,
                              "Invalid argument: the field '" + f.name + "' is defined more than once.");
        if (!isKnownFieldType(static_cast<int>(f.type)))
            errors::raise(errors::invalidArgument, "Invalid argument: unknown type code " +
                                                       std::to_string(static_cast<int>(f.type)) +
                                                       " of field '" + f.name + "'.");
        // Only Text and Char sizes are checked, so 0 or 256 fails there; any other type takes
        // whatever fieldSize gives for its given size.
        if ((f.type == FieldType::Text || f.type == FieldType::Char) && (f.size < 1 || f.size > 255))
            errors::raise(errors::invalidArgument, "Invalid argument: the size " + std::to_string(f.size) +
                                                       " of text field '" + f.name + "'.");
        FieldDef checked = f;
        checked.size = fieldSize(f.type, f.size);
        out.push_back(std::move(checked));
    }
    return out;
}

}  // namespace kyd::platform::tabledb
