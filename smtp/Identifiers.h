// The component identifiers of the mail control and its type library.
#pragma once

#include "platform/com/Guid.h"

namespace kyd::smtp {

inline constexpr com::Guid LIBID_SMTPControl = com::Guid::fromText("C90049EA-255A-11D3-805F-0080C8E9281A");
inline constexpr com::Guid IID__TarvoSMTP = com::Guid::fromText("FD2AB248-2563-11D3-805F-0080C8E9281A");
inline constexpr com::Guid CLSID_TarvoSMTP = com::Guid::fromText("FD2AB249-2563-11D3-805F-0080C8E9281A");
inline constexpr com::Guid DIID___TarvoSMTP = com::Guid::fromText("FD2AB24A-2563-11D3-805F-0080C8E9281A");

// The readable class name the registry knows the control by.
inline constexpr const char* ClassName_TarvoSMTP = "SMTPControl.TarvoSMTP";

}  // namespace kyd::smtp
