// clsPrism: the reference implementation of _clsPrism, and its registration
// with the class registry.
#include "prism/clsPrism.h"

#include "platform/com/ClassRegistry.h"

namespace kyd::prism {

namespace {

// The registrar is a namespace-scope object, so building it when the library is initialised puts a
// factory under CLSID_clsPrism and ClassName_clsPrism into the registry; each creation then yields
// a new clsPrism in a shared_ptr.
com::ClassRegistrar registrar(CLSID_clsPrism, std::string(ClassName_clsPrism),
                              [] { return std::make_shared<clsPrism>(); });

// An argument counts as left out when the pointer is null or the Variant is marked missing;
// Initialize then stores an empty path instead of converting it.
bool isLeftOut(const com::Variant* argument) { return !argument || argument->isMissing(); }

}  // namespace

clsPrism::~clsPrism() {
    initialized_ = false;
    // Delete runs Clear, so the object ends in the defined empty state: axes -1, current 1 and
    // missing value -999.99.
    Delete();
}

// Only IID__clsPrism is answered here, with the pointer adjusted to the _clsPrism base; every
// other identifier goes to Object's own answer.
void* clsPrism::interfacePointer(const com::Guid& iid) noexcept {
    if (iid == IID__clsPrism) return static_cast<_clsPrism*>(this);
    return Object::interfacePointer(iid);
}

void clsPrism::Show(std::int32_t*, com::Variant*) {}

void clsPrism::Add(com::PlainArray&, com::Variant*, com::Variant*, com::Variant*, com::Variant*) {}

// This state differs from a newly built object, which has axes 0 and missing value 0; because -1
// lies outside 1-3, after Clear no axis blocks another.
void clsPrism::Clear() {
    iniFile_.clear();
    secondText_.clear();
    firstAxis_ = -1;
    secondAxis_ = -1;
    rollingAxis_ = -1;
    rollingIsAvailable_ = false;
    missingValue_ = -999.99f;
    initialized_ = false;
    repaint_ = false;
    current_ = 1;
}

void clsPrism::Delete() { Clear(); }

void clsPrism::GetSize(com::Variant*, com::Variant*, com::Variant*, com::Variant*, com::Variant*) {}

void clsPrism::SetSize(const com::Variant&, const com::Variant&, const com::Variant&, const com::Variant&,
                       const com::Variant&) {}

void clsPrism::GetProperty(dtView, com::Variant&) {}

void clsPrism::SetProperty(dtView, com::Variant&) {}

bool clsPrism::Repaint() { return repaint_; }
void clsPrism::setRepaint(bool value) { repaint_ = value; }

float clsPrism::MissingValue() { return missingValue_; }
void clsPrism::setMissingValue(float value) { missingValue_ = value; }

void clsPrism::EnsureVisible(com::Variant*, com::Variant*, com::Variant*) {}

bool clsPrism::Initialize(com::Variant* strIniFile) {
    // The text is taken first: an argument that is no text raises and leaves
    // the object as it was.
    std::string path = isLeftOut(strIniFile) ? std::string() : strIniFile->toString();
    // Once the conversion has succeeded the path and flag are set together, so the result is true
    // for any text, including an empty one.
    iniFile_ = std::move(path);
    initialized_ = true;
    return initialized_;
}

bool clsPrism::RollingIsAvailable() { return rollingIsAvailable_; }
void clsPrism::setRollingIsAvailable(bool value) { rollingIsAvailable_ = value; }

// Only the flag is cleared, so Terminate always returns false; the path and every property stay as
// they were.
bool clsPrism::Terminate() {
    initialized_ = false;
    return initialized_;
}

bool clsPrism::acceptsAxis(std::int32_t value, std::int32_t other1, std::int32_t other2) {
    // Example: first axis 2, second 3: setRollingAxisKydDim(3) fails because 3 equals the second
    // axis, while 1 passes; an axis set again to its own value passes, since its own value is not
    // among the others.
    return value >= 1 && value <= 3 && value != other1 && value != other2;
}

std::int32_t clsPrism::FirstAxisKYDDIM() { return firstAxis_; }
void clsPrism::setFirstAxisKYDDIM(std::int32_t value) {
    // A rejected value is dropped without error or result, so callers must read the axis back to
    // learn whether it changed.
    if (acceptsAxis(value, secondAxis_, rollingAxis_)) firstAxis_ = value;
}

std::int32_t clsPrism::SecondAxisKYDDIM() { return secondAxis_; }
void clsPrism::setSecondAxisKYDDIM(std::int32_t value) {
    if (acceptsAxis(value, firstAxis_, rollingAxis_)) secondAxis_ = value;
}

std::int32_t clsPrism::RollingAxisKydDim() { return rollingAxis_; }
void clsPrism::setRollingAxisKydDim(std::int32_t value) {
    if (acceptsAxis(value, firstAxis_, secondAxis_)) rollingAxis_ = value;
}

std::int32_t clsPrism::Current() { return current_; }
// Current has no range check; any int32 is kept as given.
void clsPrism::setCurrent(std::int32_t value) { current_ = value; }

void clsPrism::Hide() {}

}  // namespace kyd::prism
