// Identifiers of the view-format library: its type library, the interface
// _clsPrism, the reference class clsPrism and the enumeration dtView; and the
// library's version.
#pragma once

#include <string_view>

#include "platform/com/Guid.h"

namespace kyd::prism {

inline constexpr com::Guid LIBID_Prism = com::Guid::fromText("AD6C8467-8C1F-11D1-A22E-0060080FF3F9");
inline constexpr com::Guid IID__clsPrism = com::Guid::fromText("AD6C8465-8C1F-11D1-A22E-0060080FF3F9");
inline constexpr com::Guid CLSID_clsPrism = com::Guid::fromText("AD6C8466-8C1F-11D1-A22E-0060080FF3F9");
inline constexpr com::Guid ENUMID_dtView = com::Guid::fromText("5C0C6F86-9BC0-11D1-A22E-0060080FF3F9");

// Readable class name under which clsPrism is registered.
inline constexpr std::string_view ClassName_clsPrism = "Prism.clsPrism";
// File and product version of the library.
inline constexpr std::string_view PrismVersion = "1.00.0001";

}  // namespace kyd::prism
