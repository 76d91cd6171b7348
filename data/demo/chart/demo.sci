AreaName = Demo\ world\ (OurAirports,\ Natural\ Earth)
ChartVersion = 1
Location = demo
Vendor = Vantora

