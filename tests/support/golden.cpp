#include "tests/support/golden.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "tests/support/session.h"

namespace rz::test {
namespace {

const std::set<std::string> kSections = {"stdin", "stdout", "stderr"};
const std::set<std::string> kLines = {"sh", "args", "env", "after", "sigint", "status", "check", "timeout", "#"};

std::vector<std::string> split_lines(const std::string& content) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < content.size()) {
    size_t nl = content.find('\n', at);
    if (nl == std::string::npos) nl = content.size();
    lines.push_back(content.substr(at, nl - at));
    at = nl + 1;
  }
  return lines;
}

std::vector<std::string> words(const std::string& s) {
  std::vector<std::string> w;
  std::istringstream in(s);
  for (std::string x; in >> x;) w.push_back(x);
  return w;
}

std::string expand(std::string s) {
  const std::pair<std::string, std::string> vars[] = {{"$SRC", kSourceDir}, {"$BUILD", kBinaryDir}};
  for (const auto& [name, value] : vars)
    for (size_t at; (at = s.find(name)) != std::string::npos;) s.replace(at, name.size(), value);
  return s;
}

std::string status_text(const ChildResult& r) {
  if (r.timed_out) return "timed out";
  return r.exited ? std::to_string(r.status) : "signal " + std::to_string(r.status);
}

std::string readfile(const std::string& path, bool* ok) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  *ok = bool(in) || in.eof();
  return s.str();
}

// What the child processes see: the build tree first in PATH, and where
// the sources and the build are.
std::vector<std::pair<std::string, std::string>> child_env(const Transcript& t) {
  const char* path = std::getenv("PATH");
  std::vector<std::pair<std::string, std::string>> env = {
      {"PATH", std::string(kBinaryDir) + ":" + (path ? path : "/usr/bin:/bin")},
      {"SRC", kSourceDir},
      {"BUILD", kBinaryDir},
  };
  for (const auto& it : t.items) {
    if (it.directive != "env") continue;
    size_t eq = it.arg.find('=');
    if (eq != std::string::npos) env.emplace_back(it.arg.substr(0, eq), expand(it.arg.substr(eq + 1)));
  }
  return env;
}

std::string shell_failure(const char* what, const Transcript::Item& it, const ChildResult& r) {
  return std::string("@") + what + " (line " + std::to_string(it.line) + ") failed with " + r.describe() +
         ": " + it.arg + "\n" + r.out + r.err;
}

std::string shared_dir(const std::string& shared) {
  return shared.empty() ? std::string(kSourceDir) + "/tests/golden/shared" : shared;
}

// The lines of a shared piece as written in its file; false when it
// cannot be read.
bool piece_lines(const std::string& shared, const std::string& name, std::vector<std::string>* lines) {
  if (name.empty() || name.find('/') != std::string::npos) return false;
  bool ok = false;
  std::string content = readfile(shared_dir(shared) + "/" + name, &ok);
  if (!ok || content.empty()) return false;
  *lines = split_lines(content);
  return true;
}

} // namespace

std::string unescape(const std::string& line, bool* noeol) {
  std::string out;
  *noeol = false;
  for (size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (c != '\\') {
      out += c;
      continue;
    }
    if (i + 1 == line.size()) {
      *noeol = true;
      break;
    }
    char e = line[++i];
    switch (e) {
      case 'a': out += '\a'; break;
      case 'r': out += '\r'; break;
      case '\\': out += '\\'; break;
      case '@': out += '@'; break;
      default: out += '\\'; out += e; break;
    }
  }
  return out;
}

std::vector<std::string> escape_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string cur;
  bool open = false; // a line has begun
  for (char c : text) {
    if (!open && c == '@') {
      cur += "\\@";
      open = true;
      continue;
    }
    open = true;
    switch (c) {
      case '\n':
        lines.push_back(cur);
        cur.clear();
        open = false;
        break;
      case '\a': cur += "\\a"; break;
      case '\r': cur += "\\r"; break;
      case '\\': cur += "\\\\"; break;
      default: cur += c; break;
    }
  }
  if (open) lines.push_back(cur + "\\");
  return lines;
}

bool parse_transcript(const std::string& content, Transcript* t, std::string* error, const std::string& shared) {
  *t = {};
  Transcript::Item* section = nullptr;
  int n = 0;
  auto add = [&](Transcript::Item* to, const std::string& line) {
    bool noeol = false;
    to->text += unescape(line, &noeol);
    if (!noeol) to->text += '\n';
  };
  for (const std::string& line : split_lines(content)) {
    ++n;
    if (line.rfind("@include", 0) == 0) {
      const std::string name = line.size() > 9 ? line.substr(9) : "";
      std::vector<std::string> lines;
      if (!section || !piece_lines(shared, name, &lines)) {
        *error = "line " + std::to_string(n) + ": " +
                 (section ? "no shared piece \"" + name + "\"" : "@include outside a text section");
        return false;
      }
      for (const std::string& l : lines) add(section, l);
      section->includes.push_back(name);
      continue;
    }
    if (!line.empty() && line[0] == '@') {
      size_t sp = line.find(' ');
      std::string name = line.substr(1, sp == std::string::npos ? std::string::npos : sp - 1);
      std::string arg = sp == std::string::npos ? "" : line.substr(sp + 1);
      if (name.size() > 1 && name[0] == '#') name = "#";
      if (!kSections.count(name) && !kLines.count(name)) {
        *error = "line " + std::to_string(n) + ": unknown directive @" + name;
        return false;
      }
      t->items.push_back({name, arg, "", n, {}});
      section = kSections.count(name) ? &t->items.back() : nullptr;
      continue;
    }
    if (t->items.empty()) {
      t->header.push_back(line);
      continue;
    }
    if (!section) {
      *error = "line " + std::to_string(n) + ": text outside a section (after @" + t->items.back().directive + ")";
      return false;
    }
    add(section, line);
  }
  return true;
}

std::string format_transcript(const Transcript& t, const std::string& shared) {
  std::string s;
  for (const auto& h : t.header) s += h + "\n";
  for (const auto& it : t.items) {
    s += "@" + it.directive + (it.arg.empty() && it.directive != "#" ? "" : " " + it.arg) + "\n";
    if (!kSections.count(it.directive)) continue;
    std::vector<std::string> lines = escape_lines(it.text);
    // Each piece in its place again, searched for after the one before.
    size_t from = 0;
    for (const std::string& name : it.includes) {
      std::vector<std::string> piece;
      if (!piece_lines(shared, name, &piece)) continue;
      auto at = std::search(lines.begin() + long(from), lines.end(), piece.begin(), piece.end());
      if (at == lines.end()) continue;
      const size_t k = size_t(at - lines.begin());
      lines.erase(at, at + long(piece.size()));
      lines.insert(lines.begin() + long(k), "@include " + name);
      from = k + 1;
    }
    for (const auto& l : lines) s += l + "\n";
  }
  return s;
}

GoldenOutcome run_transcript(const std::string& path, bool update, const std::vector<std::string>& extra_args) {
  GoldenOutcome g;
  bool ok = false;
  std::string content = readfile(path, &ok);
  Transcript t;
  std::string error;
  if (!ok) {
    g.problems.push_back(path + ": cannot read");
    return g;
  }
  if (!parse_transcript(content, &t, &error)) {
    g.problems.push_back(path + ": " + error);
    return g;
  }

  TempDir dir;
  auto env = child_env(t);
  ChildSpec spec;
  spec.program = std::string(kBinaryDir) + "/rivuzaz";
  spec.cwd = dir.path();
  spec.env = env;
  bool have_out = false, have_err = false, have_status = false;
  for (const auto& it : t.items) {
    const std::string& d = it.directive;
    if (d == "sh") {
      ChildResult r = run_shell(it.arg, dir.path(), env);
      if (!r.exited || r.status != 0) {
        g.problems.push_back(shell_failure("sh", it, r));
        return g;
      }
    } else if (d == "timeout") {
      spec.time_limit_seconds = std::max(1, std::atoi(it.arg.c_str()));
    } else if (d == "args") {
      for (const auto& w : words(it.arg)) spec.args.push_back(expand(w));
    } else if (d == "after") {
      bool noeol = false;
      spec.steps.push_back({unescape(it.arg, &noeol), false, ""});
    } else if (d == "sigint") {
      if (spec.steps.empty() || spec.steps.back().sigint || !spec.steps.back().input.empty())
        spec.steps.push_back({"", false, ""});
      spec.steps.back().sigint = true;
    } else if (d == "stdin") {
      (spec.steps.empty() ? spec.input : spec.steps.back().input) += it.text;
    } else if (d == "stdout") {
      g.expected_out += it.text;
      have_out = true;
    } else if (d == "stderr") {
      g.expected_err += it.text;
      have_err = true;
    } else if (d == "status") {
      g.expected_status = it.arg;
      have_status = true;
    }
  }

  for (const auto& a : extra_args)
    if (std::find(spec.args.begin(), spec.args.end(), a) == spec.args.end()) spec.args.push_back(a);
  g.result = run_child(spec);
  g.actual_status = status_text(g.result);
  const ChildResult& r = g.result;
  if (r.timed_out || !r.failure.empty())
    g.problems.push_back("the program " + r.describe() + " after " + std::to_string(r.steps_done) + " of " +
                         std::to_string(spec.steps.size()) + " @after steps");
  if (r.out != g.expected_out) g.problems.push_back("standard output differs:\n" + line_diff(g.expected_out, r.out));
  if (r.err != g.expected_err) g.problems.push_back("standard error differs:\n" + line_diff(g.expected_err, r.err));
  if (!have_status || g.actual_status != g.expected_status)
    g.problems.push_back("exit status: expected " + (have_status ? g.expected_status : "(no @status)") + ", got " +
                         g.actual_status);

  for (const auto& it : t.items) {
    if (it.directive != "check") continue;
    ChildResult c = run_shell(it.arg, dir.path(), env);
    if (!c.exited || c.status != 0) g.problems.push_back(shell_failure("check", it, c));
  }

  if (update) {
    for (auto& it : t.items) {
      if (it.directive == "stdout") it.text = r.out, g.expected_out = r.out;
      if (it.directive == "stderr") it.text = r.err, g.expected_err = r.err;
      if (it.directive == "status") it.arg = g.actual_status;
    }
    if (!have_out) t.items.push_back({"stdout", "", r.out, 0, {}});
    if (!have_err) t.items.push_back({"stderr", "", r.err, 0, {}});
    if (!have_status) t.items.push_back({"status", g.actual_status, "", 0, {}});
    std::ofstream(path, std::ios::binary | std::ios::trunc) << format_transcript(t);
  }
  return g;
}

std::string line_diff(const std::string& expected, const std::string& actual) {
  std::vector<std::string> a = escape_lines(expected), b = escape_lines(actual);
  size_t n = a.size(), m = b.size();
  std::string out;
  if (n * m > 4'000'000) { // too long to align: show the first difference
    size_t i = 0;
    while (i < n && i < m && a[i] == b[i]) ++i;
    out += "  (first difference at line " + std::to_string(i + 1) + ")\n";
    if (i < n) out += "- " + a[i] + "\n";
    if (i < m) out += "+ " + b[i] + "\n";
    return out;
  }
  // Longest common subsequence from the back, then a walk from the front.
  std::vector<std::vector<int>> l(n + 1, std::vector<int>(m + 1, 0));
  for (size_t i = n; i-- > 0;)
    for (size_t j = m; j-- > 0;) l[i][j] = a[i] == b[j] ? l[i + 1][j + 1] + 1 : std::max(l[i + 1][j], l[i][j + 1]);
  struct Op {
    char kind;
    const std::string* text;
  };
  std::vector<Op> ops;
  size_t i = 0, j = 0;
  while (i < n || j < m) {
    if (i < n && j < m && a[i] == b[j]) {
      ops.push_back({' ', &a[i++]});
      ++j;
    } else if (i < n && (j == m || l[i + 1][j] >= l[i][j + 1])) {
      ops.push_back({'-', &a[i++]});
    } else {
      ops.push_back({'+', &b[j++]});
    }
  }
  // Changed lines with two lines of context around them.
  const size_t ctx = 2;
  size_t last = 0;
  bool any = false;
  for (size_t k = 0; k < ops.size(); ++k) {
    bool near = false;
    for (size_t d = (k >= ctx ? k - ctx : 0); d <= std::min(ops.size() - 1, k + ctx); ++d)
      near |= ops[d].kind != ' ';
    if (!near) continue;
    if (any && k > last + 1) out += "  ...\n";
    out += std::string(1, ops[k].kind) + " " + *ops[k].text + "\n";
    last = k;
    any = true;
  }
  return out;
}

} // namespace rz::test
