Base addresses that are not hexadecimal or not a multiple of 10 hex are
refused with one message each; 3f0 is taken where the controller answers.
@sh rivuzaz-disk create disk.img --cylinders 306 --heads 4
@sh cp $SRC/shell/testdata/setup_one.cnf RIVUZAZ.CNF
@args --disk0 disk.img --base 3f0
@stdin
305
XYZ
3f0


1


exit
@stdout

       Hard Disk Utility Program Version 3.4  (11/13/85)
rivuzaz: hard disk preparation for MS-DOS - format, surface check, bad sectors

Program configuration:
            
	MS-DOS version All Operating System
	          KVX Hard Disk System

Hexadecimal base address of controller I/O ports [300]: Hexadecimal base address of controller I/O ports [300]: Hexadecimal base address of controller I/O ports [300]: 
Testing Hard Disk Controller

How many drives are attached to your Hard Disk Controller [1]: 
Disk configuration filename [RIVUZAZ.CNF]: Drive Selection Menu
	 1	SETUP 306x4     
Enter drive selection code for unit 0: 
Update Hard Disk driver file (Y/N) [NO]: 
Update Power Down program file (Y/N) [NO]: 
Commands:

BADSECTOR t h s		Add indicated sector to AST
CHANGE			Change removable disk cartridge
CLEARAST		Clear AST
DISPLAY			Display current parameters, bad sector list
DRIVE n			Select drive n for subsequent operations
DUMP t h s		Dump disk sector in hex
FORMAT lunit		Format logical disk(s)
INIT lunit		Initialize logical disk(s) for MS-DOS
SKEW n			Set system area skew value
RDCHK lunit		Read only test for bad sectors of logical disk(s)
WRTCHK lunit		Write/read test for bad sectors
HELP			Display this message
EXIT			Exit from this program

    lunit represents one or more logical unit numbers and may be specified
    by listing the desired units separated by spaces.  ALL will cause all
    logical units to be processed.

Cmd: \
@stderr
\aMust be a multiple of 10 hex (0, 10, 20, etc.)
\aMust be a multiple of 10 hex (0, 10, 20, etc.)
@status 0
