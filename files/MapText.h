// The cell texts of the terrain rows and the limits that every reader
// applies to sizes read from a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "model/MapLimits.h"

class CGameMap;

// Table sizes a file may ask for (the New Map dialog's ranges).
constexpr long long kMaxTableCities = kMaxMapCities;
constexpr long long kMaxTableVillages = kMaxMapVillages;
// Largest number of columns or rows a file may give.
constexpr long long kMaxGridSide = kMaxMapSide;
// Longest map name in a file: what fits the game's 255-byte line after
// "GAME=". The writer cuts longer names there.
constexpr size_t kMaxFileMapName = 250;

// Bounds give 1..kMaxGridSide columns and rows, and every coordinate fits
// the 16-bit fields of the object and area records.
bool GridBoundsValid(long long left, long long right, long long bottom, long long top);

// Code of a one-letter cell text ("G", "D", "W", "F", "S", "n"), else -1.
int CellCodeOfLetter(char letter);
// Code of the mountain tile "M<letter>", else -1.
int MountainCodeOfLetter(char letter);
// The letter after "M" for a mountain code 34..44 or 47.
char MountainLetter(int code);

// Sets every stored cell of `map` to the code of its row (rows from the top,
// as the text lists them) with no owner.
void FillCodesFromRows(CGameMap& map, const std::vector<std::vector<uint8_t>>& rows);
