#!/usr/bin/python3
"""An independent Modbus RTU master: pymodbus polls a port with the requests given as arguments,
FUNCTION:STATION:ADDRESS:COUNT_OR_VALUE (3, 4 read; 6 writes one value). Prints one line each:
ok, exception CODE or none."""
import sys

from pymodbus.client import ModbusSerialClient

port, baud = sys.argv[1], int(sys.argv[2])
client = ModbusSerialClient(port=port, baudrate=baud, timeout=1, retries=0)
if not client.connect():
    print("cannot open", port, file=sys.stderr)
    sys.exit(2)
for item in sys.argv[3:]:
    function, station, address, value = (int(x, 0) for x in item.split(":"))
    if function == 3:
        r = client.read_holding_registers(address, value, slave=station)
    elif function == 4:
        r = client.read_input_registers(address, value, slave=station)
    else:
        r = client.write_register(address, value, slave=station)
    if r.isError():
        code = getattr(r, "exception_code", None)
        print("exception %d" % code if code else "none", flush=True)
    else:
        print("ok", flush=True)
client.close()
