// The report file: text gathered in a buffer of its own and written through
// the safe file in large pieces.
#include "store/report_file.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>

#include "store/datafile.h"

namespace {

constexpr std::size_t kWriteAt = 64 * 1024;  // pending text written once this long

}  // namespace

bool ReportFile::open(const std::string& name) {
    pending_.clear();
    failed_ = false;
    // As open as the records it is made of, and no more.
    open_ = file_.create(name, Links::kReplace, default_file_mode(), kDataFile);
    error_ = open_ ? 0 : errno;
    return open_;
}

void ReportFile::print(const char* format, ...) {
    if (!open_ || failed_) return;
    char small[512];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (n < 0) {
        failed_ = true;
        error_ = errno;
        return;
    }
    std::size_t size = static_cast<std::size_t>(n);
    if (size < sizeof small) {
        pending_.append(small, size);
    } else {
        std::size_t at = pending_.size();
        pending_.resize(at + size + 1);
        va_start(args, format);
        std::vsnprintf(&pending_[at], size + 1, format, args);
        va_end(args);
        pending_.resize(at + size);
    }
    if (pending_.size() >= kWriteAt) write_out();
}

void ReportFile::write_out() {
    if (!file_.write(pending_.data(), pending_.size()) && !failed_) {
        failed_ = true;
        error_ = errno;
    }
    pending_.clear();
}

bool ReportFile::finish() {
    if (!open_) return false;
    open_ = false;
    if (!failed_) write_out();
    if (!failed_ && file_.commit()) return true;
    if (!failed_) error_ = errno;
    file_.abandon();
    return false;
}
