// The workbook library writing a sheet bare, with nothing of the program
// around it: the reference the workbook export is measured against. Writes the
// export's shape (five header rows, then per row a date and COLS numbers) in
// the library's constant-memory mode, with values drawn as export_bench --make
// draws them (single precision, 0.1 to 100, one in 1024 missing and left empty).
//
//   xlsx_bare OUT.xlsx ROWS COLS
#include <xlsxwriter.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: xlsx_bare OUT.xlsx ROWS COLS\n");
        return 2;
    }
    const long rows = std::atol(argv[2]);
    const long cols = std::atol(argv[3]);
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.use_zip64 = LXW_TRUE;
    lxw_workbook* book = workbook_new_opt(argv[1], &options);
    if (book == nullptr) return 1;
    lxw_worksheet* sheet = workbook_add_worksheet(book, "Export");
    lxw_format* date = workbook_add_format(book);
    format_set_num_format(date, "yyyy-mm-dd hh:mm:ss");
    for (lxw_row_t r = 0; r < 5; ++r)
        for (long c = 1; c <= cols; ++c)
            worksheet_write_string(sheet, r, static_cast<lxw_col_t>(c), "Oxygen (mg/l)", nullptr);
    std::uint32_t state = 12345;
    for (long r = 0; r < rows; ++r) {
        const auto row = static_cast<lxw_row_t>(5 + r);
        worksheet_write_number(sheet, row, 0, 36892.0 + r / 24.0, date);
        for (long c = 1; c <= cols; ++c) {
            state = state * 1664525u + 1013904223u;
            if ((state & 1023) == 0) continue;
            const float base = static_cast<float>(state >> 8) / static_cast<float>(1 << 24);
            const float value = base * std::pow(10.0f, static_cast<float>((c - 1) % 4) - 1.0f);
            worksheet_write_number(sheet, row, static_cast<lxw_col_t>(c), value, nullptr);
        }
    }
    return workbook_close(book) == LXW_NO_ERROR ? 0 : 1;
}
