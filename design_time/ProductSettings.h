// The product's own settings that the about box shows: its title, the maker's notice and the
// addresses people reach the maker at. Each link of the about box opens exactly what it shows.
#pragma once
#pragma GCC visibility push(default)

namespace dt {

inline constexpr const char* kProductVersion = "2.4.2.2";
inline constexpr const char* kProductTitle = "Varnik IW Security Dialogs";
inline constexpr const char* kMakerNotice = "Copyright (c) Varnik software";
inline constexpr const char* kMakerWebAddress = "https://varnik.example.com/iwsecurity";
inline constexpr const char* kSupportEmail = "support@varnik.example.com";
inline constexpr const char* kSalesEmail = "sales@varnik.example.com";

}  // namespace dt

#pragma GCC visibility pop
