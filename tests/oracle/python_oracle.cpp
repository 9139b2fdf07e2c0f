#include "python_oracle.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

namespace korvane::testing {

namespace fs = std::filesystem;

namespace {
const char* const kPython = "/usr/bin/python3";

std::string quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        if (c == '\'') out += "'\\''"; else out += c;
    }
    return out + "'";
}

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}
}  // namespace

std::optional<std::string> python_missing(const std::vector<std::string>& modules) {
    if (!fs::exists(kPython)) return std::string("/usr/bin/python3 is not installed (Debian package python3)");
    std::string imports = "import sys";
    for (const auto& m : modules) imports += "; import " + m;
    const std::string cmd = std::string(kPython) + " -c " + quote(imports) + " >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0) {
        std::string names;
        for (const auto& m : modules) names += (names.empty() ? "" : ", ") + m;
        return "/usr/bin/python3 cannot import " + names + " (Debian package python3-openpyxl for openpyxl)";
    }
    return std::nullopt;
}

std::string run_python_script(const std::string& script, const std::vector<std::string>& args) {
    TempDir dir;
    const fs::path out = dir.path() / "stdout";
    const fs::path err = dir.path() / "stderr";
    std::string cmd = std::string(kPython) + " " + quote(std::string(KORVANE_ORACLE_SCRIPTS) + "/" + script);
    for (const auto& a : args) cmd += " " + quote(a);
    cmd += " >" + quote(out.string()) + " 2>" + quote(err.string());
    const int rc = std::system(cmd.c_str());
    if (rc != 0) {
        ADD_FAILURE() << script << " failed (" << rc << "): " << slurp(err);
        return {};
    }
    return slurp(out);
}

void write_bytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    if (!out) ADD_FAILURE() << "cannot write " << path;
}

TempDir::TempDir() {
    static std::atomic<unsigned> counter{0};
    std::random_device rd;
    for (;;) {
        std::ostringstream name;
        name << "korvane-test-" << std::hex << rd() << '-' << counter++;
        path_ = fs::temp_directory_path() / name.str();
        if (fs::create_directory(path_)) break;
    }
}

TempDir::~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
}

}  // namespace korvane::testing
