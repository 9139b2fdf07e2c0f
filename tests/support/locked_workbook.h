#pragma once
// Refuses every write while locked, as a spreadsheet program holding the file open does;
// put in place for the Moments database for the life of the object.

#include <string>

#include "utils/formats/xlsx.h"
#include "utils/moments/moments_database.h"

namespace korvane::testing {

class LockedWorkbook final : public moments::WorkbookFiles {
public:
    LockedWorkbook() { moments::set_default_workbook_files(this); }
    ~LockedWorkbook() override { moments::set_default_workbook_files(nullptr); }
    LockedWorkbook(const LockedWorkbook&) = delete;
    LockedWorkbook& operator=(const LockedWorkbook&) = delete;
    formats::Workbook read(const std::string& path) override { return moments::disk_workbook_files().read(path); }
    void write(const std::string& path, const formats::Workbook& wb) override {
        if (locked) throw formats::XlsxError(formats::XlsxError::Kind::Io, "cannot replace " + path + ": Permission denied", true);
        moments::disk_workbook_files().write(path, wb);
    }
    bool locked = true;
};

}  // namespace korvane::testing
