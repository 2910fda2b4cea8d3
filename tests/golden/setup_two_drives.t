Two drives at base 320: the counts 0 and 3 are refused, 2 asks for the start
unit, where 2 is refused. The menu lists the file's second drive type first.
Unit 0 takes TWO UNITS (2 alternate tracks), unit 1 EIGHT UNITS (1), so the
AST holds 17 x 2 - 1 = 33 entries, as the driver block shows: 02 02 08 21
20 03, its seventh byte (offset 16, here "3") left as it was. The power-down
block is 02 20 03.
@sh rivuzaz-disk create disk0.img --cylinders 306 --heads 4
@sh rivuzaz-disk create disk1.img --cylinders 306 --heads 4
@sh cp $SRC/shell/testdata/setup_two.cnf RIVUZAZ.CNF
@sh printf 'KHDIO-DRIVER-0123456789ABCDEF' > KHDIO.BIN
@sh printf 'PD-PROGRAM' > KPD.COM
@args --disk0 disk0.img --disk1 disk1.img --base 320
@stdin
320
0
3
2
2
1

1
2
y

y

exit
@check test "$(od -An -tx1 -v KHDIO.BIN | tr -d ' \n')" = 4b4844494f2d4452495602020821200333343536373839414243444546
@check test "$(od -An -tx1 -v KPD.COM | tr -d ' \n')" = 50442d0220034752414d
@stdout
@include banner
Hexadecimal base address of controller I/O ports [300]: 
Testing Hard Disk Controller

How many drives are attached to your Hard Disk Controller [1]: How many drives are attached to your Hard Disk Controller [1]: How many drives are attached to your Hard Disk Controller [1]: Start with which drive unit [0]: Start with which drive unit [0]: 
Disk configuration filename [RIVUZAZ.CNF]: Drive Selection Menu
	 1	TWO UNITS       
	 2	EIGHT UNITS     
Enter drive selection code for unit 0: Drive Selection Menu
	 1	TWO UNITS       
	 2	EIGHT UNITS     
Enter drive selection code for unit 1: 
Update Hard Disk driver file (Y/N) [NO]: Name of Hard Disk driver file [KHDIO.BIN]: 
Update Power Down program file (Y/N) [NO]: Name of Power Down program file [KPD.COM]: 
@include help
Cmd: \
@stderr
\aMust be 1 through 2
\aMust be 1 through 2
\aMust be 0 through 1
@status 0
