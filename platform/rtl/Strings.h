// String helpers of the class library and its string lists. `TStrings` is the abstract list that
// operations take as a parameter; `TStringList` is the list that holds the strings, optionally
// sorted, each with an associated non-owned object.
#pragma once
#pragma GCC visibility push(default)

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/rtl/Object.h"

namespace rtl {

// ASCII case folding, which is what identifiers, names and keys of the class library use.
std::string UpperCase(std::string_view text);
std::string LowerCase(std::string_view text);
bool SameText(std::string_view a, std::string_view b);
int CompareText(std::string_view a, std::string_view b);

// A letter or underscore followed by letters, digits or underscores.
bool IsValidIdent(std::string_view text);

class TStrings : public TPersistent {
  RTL_CLASS(TStrings)

 public:
  virtual int Count() const = 0;
  virtual const std::string& Get(int index) const = 0;
  virtual void Put(int index, std::string value) = 0;
  virtual TObject* GetObject(int index) const = 0;
  virtual void PutObject(int index, TObject* object) = 0;
  virtual void Insert(int index, std::string value) = 0;
  virtual void Delete(int index) = 0;
  virtual void Clear() = 0;

  // Appends (or, in a sorted list, inserts in order) and returns the new index.
  virtual int Add(std::string value);
  int AddObject(std::string value, TObject* object);
  // Index of the first string equal to `value` without regard to ASCII case; -1 if none.
  virtual int IndexOf(std::string_view value) const;
  const std::string& operator[](int index) const { return Get(index); }

  // The strings joined by line breaks, each followed by one; SetText splits on LF or CRLF.
  std::string GetText() const;
  void SetText(std::string_view text);
  // The strings joined by commas (each quoted when it holds a comma, quote or blank).
  std::string GetCommaText() const;

  std::vector<std::string> ToVector() const;

  // Copies strings and objects from another TStrings.
  void Assign(const TPersistent* source) override;

 protected:
  [[noreturn]] void IndexError(int index) const;
};

enum class TDuplicates { dupIgnore, dupAccept, dupError };

class TStringList : public TStrings {
  RTL_CLASS(TStringList)

 public:
  TStringList() = default;
  TStringList(std::initializer_list<std::string> items);

  int Count() const override { return static_cast<int>(FItems.size()); }
  const std::string& Get(int index) const override;
  void Put(int index, std::string value) override;
  TObject* GetObject(int index) const override;
  void PutObject(int index, TObject* object) override;
  void Insert(int index, std::string value) override;
  void Delete(int index) override;
  void Clear() override { FItems.clear(); }
  int Add(std::string value) override;
  int IndexOf(std::string_view value) const override;

  // A sorted list keeps its strings in ASCII case-insensitive order; Insert raises EListError.
  bool GetSorted() const { return FSorted; }
  void SetSorted(bool value);
  TDuplicates GetDuplicates() const { return FDuplicates; }
  void SetDuplicates(TDuplicates value) { FDuplicates = value; }
  void Sort();

 private:
  // Position of `value` in a sorted list: where it stands or would be inserted.
  std::pair<int, bool> FindSorted(std::string_view value) const;
  void CheckIndex(int index) const;

  std::vector<std::pair<std::string, TObject*>> FItems;
  bool FSorted = false;
  TDuplicates FDuplicates = TDuplicates::dupIgnore;
};

}  // namespace rtl

#pragma GCC visibility pop
