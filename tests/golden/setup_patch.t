One drive of three logical units, one alternate track, base 300: the driver
block is 01 03 00 10 00 03 with its seventh byte (offset 16, "3") kept; the
power-down block 01 00 03. A driver file name that does not exist is
refused, and "Try again" offers the default KHDIO.BIN again. The power-down
file is two bytes long: the write at offset 3 extends it.
@sh rivuzaz-disk create disk.img --cylinders 306 --heads 4
@sh cp $SRC/shell/testdata/setup_three.cnf RIVUZAZ.CNF
@sh printf 'KHDIO-DRIVER-0123456789ABCDEF' > KHDIO.BIN
@sh printf 'PD' > KPD.COM
@args --disk0 disk.img
@stdin



1
yes
NOFILE.BIN
y

Y

exit
@check test ! -e NOFILE.BIN
@check test "$(od -An -tx1 -v KHDIO.BIN | tr -d ' \n')" = 4b4844494f2d4452495601030010000333343536373839414243444546
@check test "$(od -An -tx1 -v KPD.COM | tr -d ' \n')" = 504400010003
@stdout
@include banner
Hexadecimal base address of controller I/O ports [300]: 
Testing Hard Disk Controller

How many drives are attached to your Hard Disk Controller [1]: 
Disk configuration filename [RIVUZAZ.CNF]: Drive Selection Menu
	 1	THREE UNITS     
Enter drive selection code for unit 0: 
Update Hard Disk driver file (Y/N) [NO]: Name of Hard Disk driver file [KHDIO.BIN]: Try again (Y/N) [NO]: Name of Hard Disk driver file [KHDIO.BIN]: 
Update Power Down program file (Y/N) [NO]: Name of Power Down program file [KPD.COM]: 
@include help
Cmd: \
@stderr
\aCan't open: NOFILE.BIN
@status 0
