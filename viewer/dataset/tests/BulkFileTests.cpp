// The large-buffer file writer: pieces of any size, across its buffers and
// their blocks, arrive in order; bytes beyond what is written stay; the patch
// lands where it is asked to.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "viewer/dataset/BulkFile.h"

namespace kyd::dataset::test {
namespace {

namespace fs = std::filesystem;

std::string contentOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class BulkFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        file_ = fs::temp_directory_path() / ("bulk_file_" + std::to_string(::getpid()));
    }
    void TearDown() override { fs::remove(file_); }

    // Writes text in pieces of the sizes given, in turn, and the patch.
    void write(const std::string& text, std::initializer_list<std::size_t> pieces, std::uint64_t at,
               const std::string& patch) {
        BulkFile out(file_);
        std::size_t done = 0;
        for (auto size = pieces.begin(); done < text.size();) {
            const std::size_t n = std::min(*size, text.size() - done);
            text.copy(out.reserve(n), n, done);
            out.commit(n);
            done += n;
            if (++size == pieces.end()) size = pieces.begin();
        }
        out.finish(at, patch.data(), patch.size());
    }

    fs::path file_;
};

TEST_F(BulkFileTest, PiecesOfAnySizeArriveInOrder) {
    // Three buffers and more: whole blocks go past the page cache.
    std::string text(25'000'003, ' ');
    for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + i * 7 % 26);
    std::ofstream(file_) << "an earlier file";
    write(text, {1, 75, 4095, 4097, 65536, 1 << 20}, 5, "PATCH");
    text.replace(5, 5, "PATCH");
    EXPECT_TRUE(contentOf(file_) == text);
}

TEST_F(BulkFileTest, BytesBeyondWhatIsWrittenStay) {
    std::ofstream(file_) << std::string(10'000, '-');
    write(std::string(5'000, '+'), {75}, 0, "");
    EXPECT_EQ(contentOf(file_), std::string(5'000, '+') + std::string(5'000, '-'));
}

}  // namespace
}  // namespace kyd::dataset::test
