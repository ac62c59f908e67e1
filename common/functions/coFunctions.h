// coFunctions: the global function object of the common objects. It creates
// initialised arrays, files, settings files, strings and dates; converts text
// to and from the fixed-size narrow fields external libraries use; reads and
// writes numbers at addresses; and offers a few collection, command-line and
// event helpers. Use the process-wide instance functions().
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "common/darray/DArrayInterface.h"
#include "platform/com/Object.h"
#include "platform/com/Variant.h"

namespace kyd::vitrum {

class File;
class Ini;
class StringX;
class DateTimeX;
class RegistryHKey;
class RegistryKey;

inline constexpr std::int32_t coWideCharacter = -1;
inline constexpr std::int32_t coNarrowCharacter = 0;

class coFunctions : public com::Object {
public:
    // --- creation ---
    DArrayPtr NewSingleArray(const VariantList& counts);
    DArrayPtr NewDoubleArray(const VariantList& counts);
    DArrayPtr NewIntegerArray(const VariantList& counts);
    DArrayPtr NewLongArray(const VariantList& counts);
    DArrayPtr NewByteArray(const VariantList& counts);
    DArrayPtr NewStringArray(std::int32_t coCharacterType, std::int32_t MaxStringLength, const VariantList& counts);
    DArrayPtr NewDArray(const VariantList& values);
    std::shared_ptr<File> NewFile(const std::string& Path);
    std::shared_ptr<Ini> NewIni(const std::string& Path);
    std::shared_ptr<StringX> NewStringX(const std::string& s);
    std::shared_ptr<DateTimeX> NewDateTimeX(const Variant& v = Variant::missing());
    std::shared_ptr<DateTimeX> NowX();
    std::shared_ptr<vitrum::RegistryHKey> RegistryHKey(std::int32_t hKey);
    std::shared_ptr<RegistryKey> AppPathRegistryKey(const std::string& AppName);

    // --- text for external libraries ---
    // Code-page bytes: s and a zero byte (Size -1), or exactly Size characters
    // (cut or padded with blanks) and a zero byte.
    PlainArray ToFs(const std::string& s, std::int32_t Size = -1);
    // Bytes back to text, cut at the first zero byte and trimmed.
    std::string FromFs(const PlainArray& s);
    bool isNumber(const Variant& v);

    // --- numbers at addresses (for buffers filled by external code) ---
    float SingleAtAddress(const void* Address);
    void setSingleAtAddress(void* Address, float value);
    double DoubleAtAddress(const void* Address);
    void setDoubleAtAddress(void* Address, double value);
    std::int16_t IntegerAtAddress(const void* Address);
    void setIntegerAtAddress(void* Address, std::int16_t value);
    std::int32_t LongAtAddress(const void* Address);
    void setLongAtAddress(void* Address, std::int32_t value);

    // --- collections and objects ---
    std::int32_t Elements_Count(const Variant& a, std::int32_t d = 1);
    bool InColl(const Variant& coll, const Variant& look);
    bool isCollection(const Variant& o);
    void ListColl(const Variant& coll);
    // Shows a plain array, a DArray or a collection in the grid window.
    void so(const Variant& o);
    void AddReference(const com::ObjectPtr& Object);
    void ReleaseReference(const com::ObjectPtr& Object);

    // --- environment ---
    void setCommandLine(const std::string& commandLine);
    // The command line split by the text import (at most 10 items).
    DArrayPtr CommandLine();
    bool isCommandLineEmpty();
    bool VBDesignMode() { return false; }
    // Lets the user interface process pending events Count times (through the
    // event pump the windowing library installs).
    void DoEventsX(std::int32_t Count = 1);
    // Libraries are not registered with the system here: nothing to do.
    void RegisterOCX(const std::string& Path) {}

    using EventPump = std::function<void()>;
    static void setEventPump(EventPump pump);

private:
    DArrayPtr newArray(std::int32_t type, const VariantList& counts);

    std::string commandLine_;
    DArrayPtr commandLineArray_;
    std::vector<com::ObjectPtr> extraReferences_;
};

coFunctions& functions();

}  // namespace kyd::vitrum
