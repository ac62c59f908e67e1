// Class and interface identifiers of the data array and its blocks.
#pragma once

#include "platform/com/Guid.h"

namespace kyd::vitrum {

inline constexpr com::Guid IID__DArray = com::Guid::fromText("57D47FC0-0399-11D3-8062-00104B3040E3");
inline constexpr com::Guid CLSID_DArray = com::Guid::fromText("22B72913-C7E6-11D2-8062-00104B3040E3");
inline constexpr com::Guid IID__DArrayBlock =
    com::Guid::fromText("22B72910-C7E6-11D2-8062-00104B3040E3");
inline constexpr com::Guid CLSID_DArrayBlock =
    com::Guid::fromText("22B72911-C7E6-11D2-8062-00104B3040E3");

}  // namespace kyd::vitrum
