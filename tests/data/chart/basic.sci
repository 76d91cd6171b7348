AreaName = Fixture
ChartVersion = 1
Location = basic
Vendor = Demo

