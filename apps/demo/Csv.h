// Reading the data sets that --import loads: comma-separated files with a header line, fields
// optionally in double quotes (a doubled quote inside stands for one), one record a line.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace demo {

// Splits one line into its fields. Raises DemoError for a quote left open or text after a
// closing quote.
std::vector<std::string> SplitCsvLine(std::string_view line);

// Reads `path`, checks that its header names exactly `columns` in that order, and calls `row`
// with each record's fields. Blank lines are skipped; a record with another number of fields, or
// a header that does not match, raises DemoError naming the file and line.
void ReadCsvFile(const std::string& path, const std::vector<std::string>& columns,
                 const std::function<void(const std::vector<std::string>&)>& row);

}  // namespace demo
