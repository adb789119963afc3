#!/usr/bin/python3
"""An independent Modbus TCP server holding the KV7310 module's registers (pymodbus).

    pymodbus_module.py PORT   listens on 127.0.0.1:PORT as unit 1, prints READY when it does.
Values are plain and fixed; what the module computes (live drift, guards) is not played.
"""
import logging
import sys
import threading

from pymodbus.datastore import ModbusSequentialDataBlock, ModbusServerContext, ModbusSlaveContext
from pymodbus.server import StartTcpServer

port = int(sys.argv[1])
holding = [0] * 0x800
def put(address, *values):
    holding[address:address + len(values)] = list(values)

put(0x0000, 32767, 40000, 50000, 36000, 0)       # raw AD, status
put(0x001E, 1, 5, 268, 0x5A4D, 0, 0)             # station, baud code, module temp, ID, stop, parity
put(0x0028, 253, 248, 256, 251, 500, 750, 400, 300)  # CH1-8
put(0x003C, 1000, 1000, 1000, 1000)              # upper limits
put(0x0050, 0, 0, 0, 0)                          # lower limits
put(0x00C8, 0x42, 0x42, 0x42, 0x42)              # analog types 4~20mA
put(0x00DC, 0)                                   # PT100
put(0x010B, 5, 0, 0)                             # second port
put(0x0190, 100, 200, 300, 400)
put(0x0258, 1, 1, 1, 1)
put(0x02F8, 0, 0, 0, 0)
put(0x05F0, 3950)
put(0x067C, 0, 10973, 0, 10973, 0, 10973, 0, 10973)
put(0x07D0, 1, 1, 1, 1)

block = ModbusSequentialDataBlock(0, holding)
inputs = ModbusSequentialDataBlock(0, [32767, 40000, 50000, 36000])
slave = ModbusSlaveContext(hr=block, ir=inputs, zero_mode=True)
context = ModbusServerContext(slaves={1: slave}, single=False)

logging.disable(logging.CRITICAL)
# READY once the socket listens: the test connects only then.
def ready():
    import socket, time
    for _ in range(200):
        try:
            socket.create_connection(("127.0.0.1", port), timeout=0.2).close()
            print("READY", flush=True)
            return
        except OSError:
            time.sleep(0.05)
threading.Thread(target=ready, daemon=True).start()
StartTcpServer(context=context, address=("127.0.0.1", port))
