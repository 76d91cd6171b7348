AreaName = AllKinds
ChartVersion = 1
Location = all-kinds
Vendor = Demo

