// test_files.h - files the graphics tests write and read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes a 24-bit BMP of 0x00RRGGBB pixels, rows top-down; the folder is
// made when missing.
void writeBmp(const std::string& path, int width, int height, const std::vector<uint32_t>& pixels);

// The whole file as it stands (a backend's log); empty when it is missing.
std::string readFileText(const std::string& path);
