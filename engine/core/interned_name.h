// A name kept once for the whole run in a table of its own (model paths,
// material names): copying one, or assigning one the table knows already,
// needs no heap, so a renderer built from a template in play allocates
// nothing for its long paths.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

namespace engine {

// The one empty entry (an inline function's static is one object for all).
inline const std::string& EmptyInternedName() {
  static const std::string empty;
  return empty;
}

class InternedName {
 public:
  InternedName() = default;
  InternedName(std::string_view name) : name_(&Intern(name)) {}  // NOLINT: reads as the string it stands for
  InternedName(const char* name) : InternedName(std::string_view(name)) {}
  InternedName(const std::string& name) : InternedName(std::string_view(name)) {}

  InternedName& operator=(std::string_view name) {
    if (*name_ != name) name_ = &Intern(name);
    return *this;
  }
  InternedName& operator=(const char* name) { return *this = std::string_view(name); }
  InternedName& operator=(const std::string& name) { return *this = std::string_view(name); }

  const std::string& str() const { return *name_; }
  operator const std::string&() const { return *name_; }  // NOLINT
  bool empty() const { return name_->empty(); }
  size_t size() const { return name_->size(); }

  // Equal names are the same entry, so this is a pointer comparison.
  friend bool operator==(const InternedName& a, const InternedName& b) { return a.name_ == b.name_; }
  friend bool operator==(const InternedName& a, std::string_view b) { return *a.name_ == b; }
  friend bool operator==(const InternedName& a, const std::string& b) { return *a.name_ == b; }
  friend bool operator==(const InternedName& a, const char* b) { return *a.name_ == std::string_view(b); }
  friend std::ostream& operator<<(std::ostream& out, const InternedName& n) { return out << *n.name_; }

  // The table's entry for `name`, added when new. Entries live until exit.
  static const std::string& Intern(std::string_view name);

 private:
  const std::string* name_ = &EmptyInternedName();
};

}  // namespace engine
