// The report file shared by the reports: a buffered stream over the safe
// file's temporary file.
#include "reports/report.h"

#include <fcntl.h>
#include <unistd.h>

ReportFile::~ReportFile() {
    if (out_ != nullptr) std::fclose(out_);
}

std::string report_name(const Pantry& p, const char* extension) {
    return std::string(p.TodaysDate, strnlen(p.TodaysDate, kDateSize - 1)) +
           std::string(extension, strnlen(extension, 4));
}

bool ReportFile::open(const std::string& name) {
    if (out_ != nullptr) std::fclose(out_);
    out_ = nullptr;
    if (!file_.create(name, Links::kReplace, default_file_mode())) return false;
    // The stream gets a descriptor of its own, so that closing it leaves the
    // safe file's descriptor for the sync.
    int fd = fcntl(file_.fd(), F_DUPFD_CLOEXEC, 0);
    out_ = fd < 0 ? nullptr : fdopen(fd, "w");
    if (out_ == nullptr) {
        if (fd >= 0) ::close(fd);
        file_.abandon();
        return false;
    }
    return true;
}

bool ReportFile::finish() {
    if (out_ == nullptr) return false;
    bool ok = std::fflush(out_) == 0 && !std::ferror(out_);
    ok = std::fclose(out_) == 0 && ok;
    out_ = nullptr;
    if (ok && file_.commit()) return true;
    file_.abandon();
    return false;
}
