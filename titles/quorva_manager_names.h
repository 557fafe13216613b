#pragma once
// How the titles written into QuorvaManager's content file are named: the
// limits and characters are QuorvaManager's own, which it reads back.
#include <string>

// Item storages: the product identifier, cut to this many characters.
constexpr size_t kItemStorageNameChars = 27;
// Folder storages: the parent title, cut to this many characters.
constexpr size_t kFolderStorageNameChars = 28;
// The highest number tried when an item's name is taken by another title.
constexpr int kLastItemStorageNumber = 99;

std::wstring ItemStorageBaseName(const std::wstring& productId);
// "%s(%d)": the base name with a number; not yet cut.
std::wstring NumberedItemStorageName(const std::wstring& baseName, int number);
std::wstring CutItemStorageName(const std::wstring& name);

// The first characters of the parent title, with the characters that file
// names may not hold replaced by an underscore.
std::wstring FolderStorageName(const std::wstring& parentTitle);

// A product identifier ending in a letter (a language or part suffix) names
// a title that stays out of its parent title's folder; the format suffixes
// "_mp332" and "_qax" do not count.
bool ProductIdBelongsInParentFolder(const std::string& productId);
