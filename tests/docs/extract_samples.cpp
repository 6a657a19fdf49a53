// Turns the documents' C++ samples and tables of examples into one program
// that checks them, so the documents cannot drift from the code:
//
//   extract_samples OUT.cpp ROOT FILE.md...
//
// - A ```cpp block with lines of the form `expression;  // "result"` becomes
//   a function that checks each such expression against its result; its
//   other lines stay as they are. A block without one is compiled at
//   namespace scope, so it must at least build. #include lines are hoisted.
// - A table whose header is `| input | `ns::Function` | ... |` checks each
//   row: the function of each column on the input cell, against that cell.
//   In a cell, `\xHH` stands for that byte and `\uHHHH` for that code point.
//
// The program it writes prints "N passed, M failed" and exits 1 on a
// failure, naming FILE:LINE of each.

#include <cstdio>
#include <fstream>
#include <iostream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

void AppendUtf8(std::string& out, unsigned long codePoint) {
  if (codePoint < 0x80) {
    out += static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    out += static_cast<char>(0xC0 | (codePoint >> 6));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    out += static_cast<char>(0xE0 | (codePoint >> 12));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (codePoint >> 18));
    out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  }
}

// The bytes a table cell stands for: its text between backticks, escapes
// decoded. False when the cell is not one backticked text.
bool CellBytes(const std::string& cell, std::string& bytes) {
  const std::string text = Trim(cell);
  if (text.size() < 2 || text.front() != '`' || text.back() != '`') return false;
  const std::string inner = text.substr(1, text.size() - 2);
  bytes.clear();
  for (std::size_t i = 0; i < inner.size(); ++i) {
    if (inner[i] == '\\' && i + 3 < inner.size() && inner[i + 1] == 'x') {
      bytes += static_cast<char>(std::stoul(inner.substr(i + 2, 2), nullptr, 16));
      i += 3;
    } else if (inner[i] == '\\' && i + 5 < inner.size() && inner[i + 1] == 'u') {
      AppendUtf8(bytes, std::stoul(inner.substr(i + 2, 4), nullptr, 16));
      i += 5;
    } else {
      bytes += inner[i];
    }
  }
  return true;
}

// A C++ string literal of any bytes: octal escapes for all but plain
// printable ASCII, so no escape can swallow the character after it.
std::string Literal(const std::string& bytes) {
  std::string out = "std::string_view(\"";
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F && c != '"' && c != '\\' && c != '?') {
      out += c;
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\%03o", byte);
      out += escape;
    }
  }
  return out + "\", " + std::to_string(bytes.size()) + ")";
}

std::vector<std::string> Cells(const std::string& row) {
  std::vector<std::string> cells;
  std::string text = Trim(row);
  if (text.empty() || text.front() != '|') return cells;
  text = text.substr(1);
  if (!text.empty() && text.back() == '|') text.pop_back();
  std::stringstream stream(text);
  for (std::string cell; std::getline(stream, cell, '|');) cells.push_back(Trim(cell));
  return cells;
}

std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

struct Output {
  std::set<std::string> includes;
  std::vector<std::string> includeOrder;
  std::string bodies;
  std::vector<std::string> functions;
};

void AddInclude(Output& output, const std::string& line) {
  if (output.includes.insert(line).second) output.includeOrder.push_back(line);
}

void AddSample(Output& output, const std::string& where, const std::vector<std::string>& lines,
               std::size_t firstLine) {
  static const std::regex checked(R"(^(\s*)(.*\S)\s*;\s*//\s*("(?:[^"\\]|\\.)*")\s*$)");
  bool hasChecks = false;
  for (const auto& line : lines) hasChecks = hasChecks || std::regex_match(line, checked);
  const std::string name = "sample" + std::to_string(output.functions.size() + 1);
  std::string body;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (Trim(line).rfind("#include", 0) == 0) {
      AddInclude(output, Trim(line));
      continue;
    }
    std::smatch match;
    if (hasChecks && std::regex_match(line, match, checked)) {
      body += match[1].str() + "Check(" + Quoted(where + ":" + std::to_string(firstLine + i)) +
              ", " + match[2].str() + ", " + match[3].str() + ");\n";
    } else {
      body += line + "\n";
    }
  }
  if (hasChecks) {
    output.bodies += "void " + name + "() {\n" + body + "}\n\n";
    output.functions.push_back(name);
  } else {
    output.bodies += "namespace " + name + " {\n" + body + "}  // namespace " + name + "\n\n";
    output.functions.emplace_back();
  }
}

void AddTable(Output& output, const std::string& where, const std::vector<std::string>& header,
              const std::vector<std::pair<std::size_t, std::string>>& rows) {
  const std::string name = "table" + std::to_string(output.functions.size() + 1);
  std::string body;
  for (const auto& [line, row] : rows) {
    const std::vector<std::string> cells = Cells(row);
    std::string input;
    if (cells.size() != header.size() || !CellBytes(cells[0], input)) {
      body += "  Fail(" + Quoted(where + ":" + std::to_string(line)) + ", \"a malformed row\");\n";
      continue;
    }
    for (std::size_t column = 1; column < cells.size(); ++column) {
      std::string expected;
      std::string function;
      CellBytes(header[column], function);
      if (!CellBytes(cells[column], expected)) {
        body +=
            "  Fail(" + Quoted(where + ":" + std::to_string(line)) + ", \"a malformed cell\");\n";
        continue;
      }
      body += "  Check(" + Quoted(where + ":" + std::to_string(line) + " " + function) + ", " +
              function + "(" + Literal(input) + "), " + Literal(expected) + ");\n";
    }
  }
  output.bodies += "void " + name + "() {\n" + body + "}\n\n";
  output.functions.push_back(name);
}

bool IsExampleHeader(const std::vector<std::string>& cells) {
  if (cells.size() < 2 || cells[0] != "input") return false;
  static const std::regex function(R"(^`(str|styles)::[A-Za-z]+`$)");
  for (std::size_t i = 1; i < cells.size(); ++i) {
    if (!std::regex_match(cells[i], function)) return false;
  }
  return true;
}

bool Extract(const std::string& root, const std::string& file, Output& output) {
  std::ifstream in(root + "/" + file);
  if (!in) {
    std::cerr << "extract_samples: cannot read " << file << "\n";
    return false;
  }
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (Trim(lines[i]) == "```cpp") {
      std::vector<std::string> block;
      const std::size_t first = i + 2;  // 1-based number of the block's first line
      for (++i; i < lines.size() && Trim(lines[i]) != "```"; ++i) block.push_back(lines[i]);
      AddSample(output, file, block, first);
      continue;
    }
    const std::vector<std::string> header = Cells(lines[i]);
    if (IsExampleHeader(header) && i + 1 < lines.size()) {
      std::vector<std::pair<std::size_t, std::string>> rows;
      std::size_t at = i + 2;  // past the separator row
      for (; at < lines.size() && !Trim(lines[at]).empty() && Trim(lines[at])[0] == '|'; ++at) {
        rows.emplace_back(at + 1, lines[at]);
      }
      AddTable(output, file, header, rows);
      i = at;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::cerr << "usage: extract_samples OUT.cpp ROOT FILE.md...\n";
    return 2;
  }
  Output output;
  for (int i = 3; i < argc; ++i) {
    if (!Extract(argv[2], argv[i], output)) return 1;
  }
  std::ostringstream program;
  program << "// Made by tests/docs/extract_samples.cpp from the documents; do not edit.\n\n";
  for (const auto& include : output.includeOrder) program << include << "\n";
  program << R"(#include <cstdio>
#include <string>
#include <string_view>

namespace {

int passed = 0;
int failed = 0;

[[maybe_unused]] void Fail(const char* where, const char* what) {
  ++failed;
  std::printf("FAILED %s: %s\n", where, what);
}

void Check(const char* where, std::string_view actual, std::string_view expected) {
  if (actual == expected) {
    ++passed;
    return;
  }
  ++failed;
  std::printf("FAILED %s: got \"%.*s\", the document says \"%.*s\"\n", where,
              static_cast<int>(actual.size()), actual.data(), static_cast<int>(expected.size()),
              expected.data());
}

}  // namespace

)";
  program << output.bodies;
  program << "int main() {\n";
  int run = 0;
  for (const auto& function : output.functions) {
    if (!function.empty()) {
      program << "  " << function << "();\n";
      ++run;
    }
  }
  program << "  std::printf(\"%d passed, %d failed\\n\", passed, failed);\n"
          << "  return failed == 0 && passed > 0 ? 0 : 1;\n}\n";
  std::ofstream out(argv[1]);
  out << program.str();
  std::cout << "extract_samples: " << output.functions.size() << " samples and tables, " << run
            << " of them checked\n";
  return out ? 0 : 1;
}
