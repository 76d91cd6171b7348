#pragma once
// Geoid undulations on a half-degree grid: 361 rows from 90 N (row 0) to 90 S (row 360) by 721
// columns from 0 E (column 0) to 360 E (column 720, equal to column 0), row after row. A stored
// value v stands for an undulation of v / 64 - 500 metres.
constexpr int geoidRows = 361;
constexpr int geoidColumns = 721;
extern const unsigned short undulations[geoidRows * geoidColumns];
