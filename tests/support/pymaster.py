#!/usr/bin/python3
"""An independent Modbus RTU master: pymodbus polls a port with the requests given as arguments,
FUNCTION:STATION:ADDRESS:COUNT_OR_VALUE (3, 4 read; 6 writes one value). Prints one line each:
ok, exception CODE or none; with --values a read's line is "ok" and the words it got.

    pymaster.py [--values] PORT BAUD REQUEST...
PORT is a serial device, tcp://HOST:PORT (Modbus TCP) or rtu+tcp://HOST:PORT (RTU frames over
TCP); BAUD counts only on a serial device."""
import sys

from pymodbus.client import ModbusSerialClient, ModbusTcpClient
from pymodbus.framer.rtu_framer import ModbusRtuFramer

args = sys.argv[1:]
values = args[:1] == ["--values"]
if values:
    args = args[1:]
port, baud, requests = args[0], int(args[1]), args[2:]
if port.startswith("tcp://") or port.startswith("rtu+tcp://"):
    scheme, _, where = port.partition("://")
    host, _, number = where.rpartition(":")
    framer = {"framer": ModbusRtuFramer} if scheme == "rtu+tcp" else {}
    client = ModbusTcpClient(host, port=int(number), retries=0, **framer)
else:
    client = ModbusSerialClient(port=port, baudrate=baud, retries=0)
# Set after creating it: the constructor truncates a time-out to whole seconds.
client.params.timeout = 1.0
if not client.connect():
    print("cannot open", port, file=sys.stderr)
    sys.exit(2)
for item in requests:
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
    elif values and function in (3, 4):
        print(" ".join(["ok"] + [str(v) for v in r.registers]), flush=True)
    else:
        print("ok", flush=True)
client.close()
