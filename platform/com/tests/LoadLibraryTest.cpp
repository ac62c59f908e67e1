// A client that does not link the common-objects library loads it and creates
// a data array by class identifier, using it through its interface only.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/darray/DArrayInterface.h"
#include "platform/com/ClassRegistry.h"

using namespace kyd::com;

TEST(LoadLibrary, CreatesADataArrayFromALoadedLibrary) {
    const std::string library = std::string(KYD_BIN_DIR) + "/libVitrum10.so";
    if (!std::filesystem::exists(library)) GTEST_SKIP() << "libVitrum10.so not built";
    std::string error;
    ASSERT_TRUE(ClassRegistry::loadLibrary(library, &error)) << error;
    auto array = createInstance<kyd::vitrum::_DArray>(kyd::vitrum::CLSID_DArray);
    array->setTypeNumber(kyd::vitrum::daSingle);
    array->setCounts(3);
    array->setValue1D(2, 1.5f);
    EXPECT_EQ(array->TypeName(), "Single");
    EXPECT_EQ(array->Value1D(2).toDouble(), 1.5);
    EXPECT_TRUE(supportsInterface(array, kyd::vitrum::IID__DArray));
    EXPECT_FALSE(ClassRegistry::loadLibrary("/nonexistent/libNothing.so", &error));
    EXPECT_FALSE(error.empty());
}
