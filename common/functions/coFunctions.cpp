// The global function object.
#include "common/functions/coFunctions.h"

#include <algorithm>
#include <cstring>

#include "common/darray/DArray.h"
#include "common/files/File.h"
#include "common/ini/IniObjects.h"
#include "common/strings/DateTimeX.h"
#include "common/strings/NumberText.h"
#include "common/strings/StringX.h"
#include "common/strings/TextCodec.h"
#include "common/system/Registry.h"
#include "platform/com/Collection.h"
#include "platform/com/ComError.h"
#include "platform/runtime/DateValue.h"
#include "platform/text/Cp1252.h"

namespace kyd::vitrum {

namespace {

// The pump lives in a function-local static, so the static setEventPump can store it apart from
// the functions() instance; it starts empty, which DoEventsX treats as no pump.
coFunctions::EventPump& pumpSlot() {
    static coFunctions::EventPump pump;
    return pump;
}

// Plain arrays are read by flat element index and Collection objects through their items; any
// other value gives an empty list, so InColl finds nothing in it.
std::vector<Variant> itemsOf(const Variant& coll) {
    std::vector<Variant> out;
    if (coll.isArray()) {
        const auto& a = coll.array();
        for (std::size_t i = 0; i < a.elementCount(); ++i) out.push_back(a.at(i));
    } else if (auto c = coll.objectCast<com::Collection>()) {
        out = c->items();
    }
    return out;
}

}  // namespace

coFunctions& functions() {
    static coFunctions instance;
    return instance;
}

void coFunctions::setEventPump(EventPump pump) { pumpSlot() = std::move(pump); }

// One argument that is itself an array is the whole list of dimension counts; otherwise each
// argument is one dimension's count as a Long, so NewLongArray(3, 4) gives counts {3, 4}; with no
// arguments the counts are not set.
DArrayPtr coFunctions::newArray(std::int32_t type, const VariantList& counts) {
    auto a = std::make_shared<DArray>();
    a->setTypeNumber(type);
    if (counts.size() == 1 && counts[0].isArray())
        a->setCounts(counts[0]);
    else if (!counts.empty())
        a->setCounts(PlainArray::fromValues(com::VarType::Long, counts));
    return a;
}

DArrayPtr coFunctions::NewSingleArray(const VariantList& counts) { return newArray(daSingle, counts); }
DArrayPtr coFunctions::NewDoubleArray(const VariantList& counts) { return newArray(daDouble, counts); }
DArrayPtr coFunctions::NewIntegerArray(const VariantList& counts) { return newArray(daInteger, counts); }
DArrayPtr coFunctions::NewLongArray(const VariantList& counts) { return newArray(daLong, counts); }
DArrayPtr coFunctions::NewByteArray(const VariantList& counts) { return newArray(daByte, counts); }

DArrayPtr coFunctions::NewStringArray(std::int32_t coCharacterType, std::int32_t MaxStringLength,
                                      const VariantList& counts) {
    auto a = std::make_shared<DArray>();
    a->setTypeNumber(daString);
    // coWideCharacter (-1) selects wide strings; any other value, coNarrowCharacter included,
    // gives narrow ones.
    a->setUnicode(coCharacterType == coWideCharacter);
    a->setMaxStringLength(MaxStringLength);
    if (counts.size() == 1 && counts[0].isArray())
        a->setCounts(counts[0]);
    else if (!counts.empty())
        a->setCounts(PlainArray::fromValues(com::VarType::Long, counts));
    return a;
}

DArrayPtr coFunctions::NewDArray(const VariantList& values) {
    auto a = std::make_shared<DArray>();
    a->setCounts(static_cast<std::int32_t>(values.size()));
    for (std::size_t i = 0; i < values.size(); ++i) a->setValue1D(static_cast<std::int32_t>(i), values[i]);
    return a;
}

std::shared_ptr<File> coFunctions::NewFile(const std::string& Path) { return std::make_shared<File>(Path); }

std::shared_ptr<Ini> coFunctions::NewIni(const std::string& Path) {
    auto ini = std::make_shared<Ini>();
    ini->setPath(Path);
    return ini;
}

std::shared_ptr<StringX> coFunctions::NewStringX(const std::string& s) { return std::make_shared<StringX>(s); }

std::shared_ptr<DateTimeX> coFunctions::NewDateTimeX(const Variant& v) {
    auto d = std::make_shared<DateTimeX>();
    if (!v.isMissing()) d->setValue(v);
    return d;
}

std::shared_ptr<DateTimeX> coFunctions::NowX() { return std::make_shared<DateTimeX>(platform::runtime::now()); }

std::shared_ptr<vitrum::RegistryHKey> coFunctions::RegistryHKey(std::int32_t hKey) {
    auto k = std::make_shared<vitrum::RegistryHKey>();
    k->setHKey(hKey);
    return k;
}

std::shared_ptr<RegistryKey> coFunctions::AppPathRegistryKey(const std::string& AppName) {
    return RegistryHKey(HKEY_LOCAL_MACHINE)->KEY("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\" + AppName + ".exe");
}

PlainArray coFunctions::ToFs(const std::string& s, std::int32_t Size) {
    // Size counts code-page bytes: with Size 5, "abc" becomes "abc" and two blanks, and with Size
    // 2 it is cut to "ab"; a negative Size keeps the converted length.
    std::string bytes = platform::text::utf8ToCp1252(s);
    if (Size >= 0) bytes.resize(static_cast<std::size_t>(Size), ' ');
    // The array is sized from one more than the byte count, so the zero byte written below always
    // fits after the copied text.
    PlainArray out(com::VarType::Byte, {{0, static_cast<std::int32_t>(bytes.size() + 1)}});
    std::memcpy(out.data(), bytes.data(), bytes.size());
    out.dataAs<std::uint8_t>()[bytes.size()] = 0;
    return out;
}

std::string coFunctions::FromFs(const PlainArray& s) {
    std::string bytes;
    // Byte arrays are copied in one block; arrays of other element types are converted element by
    // element through toByte.
    if (s.elementType() == com::VarType::Byte) {
        const auto* p = s.dataAs<char>();
        bytes.assign(p, p + s.elementCount());
    } else {
        for (std::size_t i = 0; i < s.elementCount(); ++i) bytes += static_cast<char>(s.at(i).toByte());
    }
    // Everything from the first zero byte on is dropped before decoding, so padding after a
    // terminator never reaches the result.
    const auto zero = bytes.find('\0');
    if (zero != std::string::npos) bytes.resize(zero);
    return std::string(text::trim(platform::text::cp1252ToUtf8(bytes)));
}

bool coFunctions::isNumber(const Variant& v) {
    // A value that can't be turned into text throws ComError, which counts as not a number.
    try {
        return text::isNumericText(v.toString());
    } catch (const com::ComError&) {
        return false;
    }
}

// memcpy means the address needn't be aligned for the type; a null address reads 0, and the
// setters below write nothing to it.
float coFunctions::SingleAtAddress(const void* a) {
    float v = 0;
    if (a) std::memcpy(&v, a, sizeof v);
    return v;
}
void coFunctions::setSingleAtAddress(void* a, float v) {
    if (a) std::memcpy(a, &v, sizeof v);
}
double coFunctions::DoubleAtAddress(const void* a) {
    double v = 0;
    if (a) std::memcpy(&v, a, sizeof v);
    return v;
}
void coFunctions::setDoubleAtAddress(void* a, double v) {
    if (a) std::memcpy(a, &v, sizeof v);
}
std::int16_t coFunctions::IntegerAtAddress(const void* a) {
    std::int16_t v = 0;
    if (a) std::memcpy(&v, a, sizeof v);
    return v;
}
void coFunctions::setIntegerAtAddress(void* a, std::int16_t v) {
    if (a) std::memcpy(a, &v, sizeof v);
}
std::int32_t coFunctions::LongAtAddress(const void* a) {
    std::int32_t v = 0;
    if (a) std::memcpy(&v, a, sizeof v);
    return v;
}
void coFunctions::setLongAtAddress(void* a, std::int32_t v) {
    if (a) std::memcpy(a, &v, sizeof v);
}

// d is 1-based: d 1 gives count(0) and d 2 gives count(1); a non-array value or a d outside 1 to
// the dimension count gives 0.
std::int32_t coFunctions::Elements_Count(const Variant& a, std::int32_t d) {
    if (!a.isArray()) return 0;
    const auto& p = a.array();
    if (d < 1 || d > p.dimensionCount()) return 0;
    return p.count(d - 1);
}

// Items and the wanted value are compared as text ignoring case; the first match ends the search.
bool coFunctions::InColl(const Variant& coll, const Variant& look) {
    try {
        const std::string wanted = look.toString();
        for (const auto& item : itemsOf(coll))
            if (text::equalsNoCase(item.toString(), wanted)) return true;
        return false;
    } catch (const com::ComError&) {
        return true;  // a failing comparison counts as found
    }
}

bool coFunctions::isCollection(const Variant& o) {
    return o.isArray() || static_cast<bool>(o.objectCast<com::Collection>());
}

void coFunctions::ListColl(const Variant&) {
    // A debugging walk over the items: nothing is shown or returned.
}

// Only plain arrays of Single, Double, Integer, Long, String or Variant elements are copied into a
// new DArray and shown; any array returns here, never reaching the collection branch.
void coFunctions::so(const Variant& o) {
    if (o.isArray()) {
        const auto type = o.array().elementType();
        if (type == com::VarType::Single || type == com::VarType::Double || type == com::VarType::Integer ||
            type == com::VarType::Long || type == com::VarType::String || type == com::VarType::Variant) {
            auto a = std::make_shared<DArray>();
            a->AssignVBArray(o, true);
            a->Show();
        }
        return;
    }
    if (auto a = o.objectAs<_DArray>()) {
        a->Show();
        return;
    }
    if (isCollection(o)) ListColl(o);
}

// Holding the pointer keeps the object alive while functions() holds it; null is ignored and the
// same object may be held more than once.
void coFunctions::AddReference(const com::ObjectPtr& Object) {
    if (Object) extraReferences_.push_back(Object);
}

void coFunctions::ReleaseReference(const com::ObjectPtr& Object) {
    // Each call removes the first held occurrence only; an object not held is ignored.
    auto it = std::find(extraReferences_.begin(), extraReferences_.end(), Object);
    if (it != extraReferences_.end()) extraReferences_.erase(it);
}

void coFunctions::setCommandLine(const std::string& commandLine) { commandLine_ = commandLine; }

DArrayPtr coFunctions::CommandLine() {
    // Built on the first call, split by the string DArray's text import into at most 10 elements,
    // and cached; a later setCommandLine leaves the returned array unchanged.
    if (!commandLineArray_) {
        auto a = std::make_shared<DArray>();
        a->setTypeNumber(daString);
        a->setMaxCount(10);
        a->setConcatenatedElements(commandLine_);
        commandLineArray_ = a;
    }
    return commandLineArray_;
}

bool coFunctions::isCommandLineEmpty() { return text::trim(commandLine_).empty(); }

void coFunctions::DoEventsX(std::int32_t Count) {
    // Without an installed pump this returns at once; a Count of 0 or less calls nothing.
    const auto& pump = pumpSlot();
    if (!pump) return;
    for (std::int32_t i = 0; i < Count; ++i) pump();
}

}  // namespace kyd::vitrum
