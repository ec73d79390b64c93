// The report file shared by the three reports.
#include "reports/report.h"

ReportFile open_report(const std::string& name) {
    return ReportFile(std::fopen(name.c_str(), "w"));
}
