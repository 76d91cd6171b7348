AreaName = Demo\ world\ (OurAirports,\ Natural\ Earth,\ FlightGear)
ChartVersion = 1
Location = demo
Vendor = Vantora

