// The CSV reader of the import.
#include "apps/demo/Csv.h"

#include <fstream>

#include "apps/demo/DemoError.h"

namespace demo {
namespace {

std::string Join(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) {
    text += (text.empty() ? "" : ",") + name;
  }
  return text;
}

}  // namespace

std::vector<std::string> SplitCsvLine(std::string_view line) {
  std::vector<std::string> fields(1);
  size_t i = 0;
  while (i < line.size()) {
    const char c = line[i++];
    if (c == ',') {
      fields.emplace_back();
    } else if (c == '"' && fields.back().empty()) {
      for (;;) {
        if (i >= line.size()) {
          throw DemoError("a quoted field is not closed");
        }
        const char q = line[i++];
        if (q != '"') {
          fields.back() += q;
        } else if (i < line.size() && line[i] == '"') {
          fields.back() += '"';
          ++i;
        } else {
          break;
        }
      }
      if (i < line.size() && line[i] != ',') {
        throw DemoError("text follows a closing quote");
      }
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

void ReadCsvFile(const std::string& path, const std::vector<std::string>& columns,
                 const std::function<void(const std::vector<std::string>&)>& row) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    throw DemoError("Cannot read " + path);
  }
  std::string line;
  int lineNumber = 0;
  bool header = true;
  while (std::getline(in, line)) {
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    if (line.empty()) {
      continue;
    }
    const std::string where = path + ", line " + std::to_string(lineNumber) + ": ";
    std::vector<std::string> fields;
    try {
      fields = SplitCsvLine(line);
    } catch (const DemoError& e) {
      throw DemoError(where + e.what());
    }
    if (header) {
      if (fields != columns) {
        throw DemoError(where + "the header must be " + Join(columns));
      }
      header = false;
    } else if (fields.size() != columns.size()) {
      throw DemoError(where + "expected " + std::to_string(columns.size()) + " fields, found " +
                      std::to_string(fields.size()));
    } else {
      row(fields);
    }
  }
  if (header) {
    throw DemoError(path + ": the file is empty; the header must be " + Join(columns));
  }
}

}  // namespace demo
