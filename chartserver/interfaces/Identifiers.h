// Identifiers of the chart server library: its type library, its creatable
// classes and the interfaces its objects answer to; and the library's version.
#pragma once

#include <string_view>

#include "platform/com/Guid.h"

namespace kyd::chart {

// The type library identifier. Like every identifier below, it is an inline constexpr, so each
// file that includes this header shares the one value.
inline constexpr com::Guid LIBID_KydObjects10 =
    com::Guid::fromText("DAB9ECD1-D250-11D2-8062-00104B3040E3");

// The class identifier by which clients create the entry class; it is paired with the readable
// name ClassName_clsGraphSer below.
inline constexpr com::Guid CLSID_clsGraphSer =
    com::Guid::fromText("DAB9ECCE-D250-11D2-8062-00104B3040E3");
// The entry class's default interface, declared as _clsGraphSer::IID. A request for this
// identifier therefore names _clsGraphSer, not the view-format interface.
inline constexpr com::Guid IID__clsGraphSer =
    com::Guid::fromText("DAB9ECCD-D250-11D2-8062-00104B3040E3");
// The chart model's class identifier; the identifier on the next pair is _KydChart::IID, the
// interface clients use once the model exists.
inline constexpr com::Guid CLSID_KydChart =
    com::Guid::fromText("DAB9ECCC-D250-11D2-8062-00104B3040E3");
inline constexpr com::Guid IID__KydChart =
    com::Guid::fromText("42D1BD85-D7C0-11D2-8062-00104B3040E3");
// The class and interface pair for KydFunctions, whose creatable class is registered under
// ClassName_KydFunctions.
inline constexpr com::Guid CLSID_KydFunctions =
    com::Guid::fromText("DAB9ECD0-D250-11D2-8062-00104B3040E3");
inline constexpr com::Guid IID__KydFunctions =
    com::Guid::fromText("42D1BD86-D7C0-11D2-8062-00104B3040E3");
// The class and interface pair for KydFile.
inline constexpr com::Guid CLSID_KydFile =
    com::Guid::fromText("DAB9ECAB-D250-11D2-8062-00104B3040E3");
inline constexpr com::Guid IID__KydFile =
    com::Guid::fromText("DAB9ECAA-D250-11D2-8062-00104B3040E3");
// The two selector classes get class identifiers only; no interface identifier is paired with them
// here.
inline constexpr com::Guid CLSID_KydLocationSelector =
    com::Guid::fromText("DAB9ECA5-D250-11D2-8062-00104B3040E3");
inline constexpr com::Guid CLSID_KydTimeSelector =
    com::Guid::fromText("DAB9ECA7-D250-11D2-8062-00104B3040E3");

// From here on, interface identifiers with no class identifier. KydOldInterface, KydBlock,
// KydTemplate, KydChartWindow, KydSeriesListWindow, KydButtonBar and KydChartEditor each take one
// of these as their static IID.
inline constexpr com::Guid IID_KydOldInterface =
    com::Guid::fromText("ED8AA8E8-0C3A-11D3-8062-00104B3040E3");
inline constexpr com::Guid IID_KydSeries =
    com::Guid::fromText("DAB9ECC6-D250-11D2-8062-00104B3040E3");
inline constexpr com::Guid IID_KydBlock =
    com::Guid::fromText("DAB9ECC9-D250-11D2-8062-00104B3040E3");
inline constexpr com::Guid IID_KydAxis =
    com::Guid::fromText("DAB9ECC4-D250-11D2-8062-00104B3040E3");
inline constexpr com::Guid IID_KydTemplate =
    com::Guid::fromText("DAB9ECAD-D250-11D2-8062-00104B3040E3");
inline constexpr com::Guid IID_KydChartWindow =
    com::Guid::fromText("ED8AA8E5-0C3A-11D3-8062-00104B3040E3");
inline constexpr com::Guid IID_KydTemplateDialog =
    com::Guid::fromText("DAB9ECB4-D250-11D2-8062-00104B3040E3");
inline constexpr com::Guid IID_KydSeriesTable =
    com::Guid::fromText("DAB9ECB0-D250-11D2-8062-00104B3040E3");
inline constexpr com::Guid IID_KydSeriesListWindow =
    com::Guid::fromText("DAB9ECBC-D250-11D2-8062-00104B3040E3");
inline constexpr com::Guid IID_KydButtonBar =
    com::Guid::fromText("DAB9ECC0-D250-11D2-8062-00104B3040E3");
inline constexpr com::Guid IID_KydChartEditor =
    com::Guid::fromText("DAB9ECC2-D250-11D2-8062-00104B3040E3");

// Readable class names under which the creatable classes are registered.
inline constexpr std::string_view ClassName_clsGraphSer = "KydObjects10.clsGraphSer";
// Only these creatable classes have readable names; the selectors and KydFile are reached by class
// identifier alone.
inline constexpr std::string_view ClassName_KydChart = "KydObjects10.KydChart";
inline constexpr std::string_view ClassName_KydFunctions = "KydObjects10.KydFunctions";

// File and product version of the library.
inline constexpr std::string_view KydObjectsVersion = "1.01.0007";

}  // namespace kyd::chart
